// The records a hole leaves in files: its line of the summary table and its
// record in a result file, as GBK bytes ready for one append.
#pragma once

#include <optional>
#include <string>

#include "cpt/state.h"

namespace kv::cpt {

// "No,Location, depth, lowest--highest" of the layer means.
std::string summaryRecord(const CptState& s);

// Why the hole cannot be saved (a depth or probe factor from which the
// readings cannot be given back, or a text of the file's heading, when it is
// written, that its quoted field cannot hold), or nothing when it can.
std::optional<std::string> resultRefusal(const CptState& s, bool withHeading);

// A result file's heading line: the title and the two names.
std::string resultHeading(const CptState& s);

// The hole's record in a result file: header, corrections, readings divided
// by the probe factor again, and the layering. Call only when resultRefusal
// gives nothing.
std::string resultRecord(const CptState& s);

}  // namespace kv::cpt
