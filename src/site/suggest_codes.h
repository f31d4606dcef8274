// Suggested site-layer codes: each hole's layers aligned with those of the
// hole before it (holes in site order are neighbours along the route).
#pragma once

#include <string>

#include "site/holes.h"

namespace kv::site {

// Codes every layer: the first hole with layers numbers them 1, 2, 3 ...;
// each next hole's layers are aligned with its neighbour's by dynamic
// programming over depth overlap and the ratio of layer Ps, where a layer
// may be absent in either hole (a pinching-out layer or a new one) and a
// layer may split into two, which then take the same code. A layer with no
// counterpart takes the next free whole code (the layers of a new stratum
// split in two each take one: nothing to align them with yet). With keepTyped, layers whose
// code the engineer set (typed) keep it and anchor the alignment.
void suggestCodes(Site& site, bool keepTyped);

// The whole number a code starts with ("2-1" -> 2), 0 for none: a new
// stratum, of holes or of samples, takes a number no kept code starts with.
int wholeCode(const std::string& code);

}  // namespace kv::site
