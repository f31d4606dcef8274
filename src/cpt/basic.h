// The sheet settings file basic.dat and the other files of the program folder.
#pragma once

#include <string>

#include "cpt/state.h"

namespace kv::cpt {

// The path of a file of the program folder: the exact name when it exists,
// otherwise the first entry whose name matches without regard to case, and the
// exact name again when nothing matches (so the caller's open fails on it).
std::string programFile(const std::string& programDir, const std::string& name);

// Replaces the sheet settings with the 153 fields of basic.dat in programDir,
// then empties DataTitle, CompiledBy and CheckedBy. On a missing file, a file
// that ends early or a table field that is not a number, throws ReadError:
// the fields read so far keep their new values, the names are left alone.
void Read_Basic(CptState& s, const std::string& programDir);

// A layer's entries in BearingTable and ModulusTable as the chart and the
// sheet show them, in MPa (the bearing capacity a double, the modulus a
// single): the row of a layer mean of layerPs (0.1 MPa), limited to 60 as
// the chart limits it. Empty where the table gives none: a negative mean,
// and for the bearing capacity a table field that is not a number.
struct TableEntries {
  Value bearing, modulus;
};
TableEntries tableEntries(const CptState& s, double layerPs);

}  // namespace kv::cpt
