/*
 * Finds files in the program folder, loads basic.dat into the shared CptState and looks up a
 * layer's entries in the two tables loaded there. Read_Basic gets its path from programFile and
 * takes the fields strictly in file order, with the table fields checked as numbers on the way in.
 * tableEntries only reads the state, so its rows hold the file's values once Read_Basic has filled
 * them.
 */
#include "cpt/basic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "textio/textfile.h"

namespace kv::cpt {

std::string programFile(const std::string& programDir, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path exact = fs::path(programDir) / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact.string();
  // Errors go into ec instead of being thrown, so an unreadable folder ends the scan and the exact
  // path is returned.
  for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (sameUCase(it->path().filename().string(), name) && it->is_regular_file(ec))
      return it->path().string();
  }
  return exact.string();
}

namespace {

// A table field must be a number: the chart and the sheet divide it by 10.
Value numberField(TextReader& in, const char* what) {
  const int line = in.line();
  Value v = in.readValue();
  // Text that reads as a number passes and is returned as it stands, unconverted.
  if (v.isText() && !v.isNumeric())
    throw ReadError(in.path(), line,
                    std::string(what) + "“" + clipForMessage(v.text()) + "”不是数字");
  return v;
}

// The modulus is kept in single precision; a number beyond it does not fit.
float singleField(TextReader& in, const char* what) {
  const int line = in.line();
  const double d = numberField(in, what).num();
  // The check precedes the cast because converting an out-of-range double to float is undefined:
  // 1e39 is refused, 1e38 kept.
  if (std::fabs(d) > std::numeric_limits<float>::max())
    throw ReadError(in.path(), line, std::string(what) + "超出单精度数的范围");
  return static_cast<float>(d);
}

}  // namespace

void Read_Basic(CptState& s, const std::string& programDir) {
  // A handle of its own: the open data file is not touched.
  TextReader in(programFile(programDir, "basic.dat"));

  s.SheetTitle1 = in.readValue();
  s.SheetTitle2 = in.readValue();
  s.SheetLabelHoleNo = in.readValue();
  s.SheetLabelLocation = in.readValue();
  s.SheetLabelElevation = in.readValue();
  s.SheetLabelDate = in.readValue();
  s.SheetLabelProbeFactor = in.readValue();
  s.SheetLabelDepth = in.readValue();
  s.SheetLabelCompiledBy = in.readValue();
  s.SheetLabelSpare = in.readValue();
  s.SheetLabelCheckedBy = in.readValue();
  for (auto* head : {&s.SheetColumnHead1, &s.SheetColumnHead2, &s.SheetColumnHead3,
                     &s.SheetColumnHead4, &s.SheetColumnHead5, &s.SheetColumnHead6}) {
    // Three fields per head, indexed from 1, one head after another: 18 in all.
    for (int k = 1; k <= 3; ++k) (*head)[k] = in.readValue();
  }
  s.SheetNote[1] = in.readValue();
  s.SheetNote[2] = in.readValue();
  s.SheetSpare = in.readValue();
  s.SheetModeFlag = Value(UCase(Trim(in.readValue().str())));

  // Each row is a pair, bearing capacity then modulus, so 60 rows take the last 120 of the 153
  // fields. Row 0 is not filled here.
  for (int i = 1; i <= 60; ++i) {
    s.BearingTable[i] = numberField(in, "承载力");
    s.ModulusTable[i] = singleField(in, "压缩模量");
  }

  s.DataTitle = Value(std::string());
  s.CompiledBy = Value(std::string());
  s.CheckedBy = Value(std::string());
}

TableEntries tableEntries(const CptState& s, double layerPs) {
  TableEntries e;
  const double p = std::min(layerPs, 60.0);
  // A negative mean must leave before the cast to an unsigned row, where it would become a huge
  // index.
  if (p < 0) return e;
  const auto row = static_cast<std::size_t>(RoundEven(p));
  const Value& bearing = s.BearingTable.at(row);
  if (bearing.isEmpty() || bearing.isNumeric()) e.bearing = Value(bearing.num() / 10);
  // For a mean of 75 the row is 60, and a modulus entry of 150 there gives 15 MPa.
  e.modulus = Value::single(s.ModulusTable.at(row) / 10.0f);
  return e;
}

}  // namespace kv::cpt
