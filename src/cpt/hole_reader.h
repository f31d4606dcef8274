// Reading the holes of a data or result file: one hole at a time, forward
// only. Each step fills the state record from the file's next lines and gives
// back the warning the user is to see; faults in the file are ReadErrors that
// name its line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cpt/state.h"
#include "textio/textfile.h"

namespace kv::cpt {

class HoleReader {
 public:
  // Opens the file; throws ReadError when it cannot be opened.
  explicit HoleReader(const std::string& path);
  // Where a reader of the file stands between two reads: the file it opened,
  // the bytes it has read and the lines its reads have counted.
  struct Place {
    TextReader::Identity file;
    std::uint64_t byte = 0;
    int textLine = 1, holeLine = 0;
  };
  Place place() const { return {in_.identity(), in_.position(), in_.line(), line_}; }
  // Opens the file to read on from a place an earlier reader of it was at:
  // every read then gives what that reader's read there gave. A ReadError
  // when the file under the name is no longer the one that reader opened
  // (replaced since): its places are not this file's.
  HoleReader(const std::string& path, const Place& from);
  // Reads the file's heading into DataTitle, CompiledBy and CheckedBy; a
  // ReadError leaves the fields read before it.
  void readHeading(CptState& s);

  const std::string& path() const { return in_.path(); }
  // The line the last hole line came from (0 before the first).
  int line() const { return line_; }
  // True when nothing but empty lines is left: they end the file.
  bool atEnd() const { return in_.onlyLineEndsLeft(); }
  // The next line of the file.
  std::string readLine();
  // The same as a view, valid until the next read.
  std::string_view readLineView();
  // The next line's first numbers, at most out.size() of them, as the hole
  // lines split their fields and Val reads them: in one pass over a plain
  // line, the general way over any other. Its views are valid until the
  // next read.
  TextReader::NumberLine readNumbers(std::span<double> out);
  // Reads past the hole's correction and reading lines when a check of
  // their bytes shows that reading them would tell nothing (no warning, no
  // fault) and `thenLines` lines and another hole follow; false, with
  // nothing read, otherwise. Sets MeterCount as the corrections do.
  bool skipReadings(CptState& s, int thenLines);

 private:
  TextReader in_;
  int line_ = 0;
};

// Empties the fields of one hole, keeping the file's, the sheet's and the
// summary table's.
void clearHole(CptState& s);
// The same in three parts: the header's fields, which readHead sets; the
// corrections and the layers; and the readings and their Ps series, which
// readReadings sets whole.
void clearHeader(CptState& s);
void clearCorrectionsAndLayers(CptState& s);
void clearReadings(CptState& s);

// The header line: number, location, date, elevation, depth, probe factor and
// the mode. A depth beyond 14.0 m throws; fewer than six fields give a warning.
std::optional<std::string> readHead(HoleReader& in, CptState& s);
// The correction line; fewer values than metres give a warning.
std::optional<std::string> readCorrections(HoleReader& in, CptState& s);
// One line of readings per metre, with the corrected Ps series. Every reading
// and tenth the lines do not give is set to zero, also when a line fails.
void readReadings(HoleReader& in, CptState& s);

}  // namespace kv::cpt
