// What the print tests need of Qt beside the sample hole: a result file cut
// short, and the Qt application.
#pragma once

#include <QString>

#include "support/sample_hole.h"

namespace kv::cpt::testing {

// Writes the first `lines` lines of the file `from` to `to`: a result file
// cut short inside a hole, or one of fewer holes. False when either fails.
bool writeFirstLines(const QString& from, const QString& to, int lines);

// The one QApplication of the test program, set up as the program sets it
// (fonts and translations).
void ensureApplication();

}  // namespace kv::cpt::testing
