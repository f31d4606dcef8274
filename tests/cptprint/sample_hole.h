// A calculated hole with its sheet wording, as the window holds it before a
// sheet is printed or a chart drawn; and the Qt application the tests need.
#pragma once

#include <QString>

#include "cpt/state.h"

namespace kv::cpt::testing {

// A 5.3 m hole in three layers (0-1.5, 1.5-1.7, 1.7-5.3 m) with a smooth
// curve; `holeNo` tells two sheets apart.
CptState sampleHole(const char* holeNo);

// Writes the first `lines` lines of the file `from` to `to`: a result file
// cut short inside a hole, or one of fewer holes. False when either fails.
bool writeFirstLines(const QString& from, const QString& to, int lines);

// The one QApplication of the test program, set up as the program sets it
// (fonts and translations).
void ensureApplication();

}  // namespace kv::cpt::testing
