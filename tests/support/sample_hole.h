// The sample hole the chart, sheet and print tests share: a calculated hole
// with its sheet wording, as the window holds it before a sheet is printed
// or a chart drawn.
#pragma once

#include "cpt/state.h"

namespace kv::cpt::testing {

// A 5.3 m hole in three layers (0-1.5, 1.5-1.7, 1.7-5.3 m) with a smooth
// curve; `holeNo` tells two sheets apart.
CptState sampleHole(const char* holeNo);

}  // namespace kv::cpt::testing
