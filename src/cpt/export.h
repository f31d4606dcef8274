// The sheets of every hole of result files, printed in one go (the window's
// "全部孔输出到PDF…" and the command-line exporter). Each file is read by the
// core's hole file and its holes calculated as the window calculates them,
// so the user's window is left untouched.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/canvas.h"

namespace kv::cpt {

// Bad input, a failed printer or a cancel: the message names the file, the
// hole and, where known, the line.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Progress: sheet k of n is about to print, of hole holeNo; false cancels.
using ExportProgress = std::function<bool(int k, int n, const std::string& holeNo)>;

// The holes of the result files, counted by reading them through; throws
// ExportError on bad input.
int Count_Holes(const std::vector<std::string>& files, const std::string& programDir);

// Prints every hole's sheet of the files, in order, on `printer`: A4 pages,
// or A3 pages of two sheets (a last odd sheet on a left half), the sheet
// settings read from basic.dat of `programDir`. Returns the sheets printed.
int exportSheets(const std::vector<std::string>& files, const std::string& programDir,
                 Canvas& printer, bool paperA3, const ExportProgress& progress);

}  // namespace kv::cpt
