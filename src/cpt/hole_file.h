// A data or result file read hole after hole: the reader, the file's layering
// state and what the user is to be told, as data. The window turns a step's
// messages into message boxes and its hole into boxes and a chart; the
// whole-file export and the tools into sheets, lines and exit codes.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "cpt/hole_reader.h"
#include "cpt/state.h"

namespace kv::cpt {

struct HoleMessage {
  enum class Kind {
    Warning,          // the header or the corrections lack fields; the hole is read on
    ReadFault,        // the file cannot be read on; the step stops
    LayeringOrder,    // a depth after the last one out of order; told, refuses nothing
    LayeringRefused,  // the hole's layering line is refused; the hole has no layers
  };
  Kind kind;
  std::string text;   // as a message box shows it
  std::string title;  // the box's title, empty for none
  std::string file;
  int line = 0;
  std::string hole;   // the hole number read, empty before it
  std::string cause;  // of a ReadFault: what is wrong at file and line
};

// The text a read fault is shown with.
std::string readFaultText(const std::string& file, int line, const std::string& cause);

// A result file's name: it ends in RLT, in any case.
bool isResultFileName(const std::string& path);

// What stops a command on a number the state cannot take (a text where a
// number belongs, a count of 1E300), as the window tells it.
std::string commandStoppedText(const std::exception& e);

struct HoleStep {
  bool read = false;  // false: the file had ended, nothing was read
  std::vector<HoleMessage> messages;
  // The fault that stopped the step, if any: always the last message.
  const HoleMessage* fault() const;
};

class HoleFile {
 public:
  // Opens the file; throws ReadError when it cannot be opened.
  explicit HoleFile(const std::string& path);
  // Where the file stands before a next(): a HoleFile opened there reads
  // the holes that follow as this one would, from a state that holds the
  // same heading and tables and the ResultMode this one's state holds there
  // (a header may set it for the holes after; every other field of a hole
  // next sets or empties).
  using Place = HoleReader::Place;
  Place place() const { return in_.place(); }
  HoleFile(const std::string& path, const Place& from);

  // The heading; a ReadError leaves the fields read before it.
  void readHeading(CptState& s);

  // Reads the next hole into s: the header, the corrections and the readings
  // and, for a hole in result mode (ResultMode "Y"), its layering line with
  // the layer means. Whatever fails comes back as the step's last message;
  // a fault leaves the readings the lines did not give at zero.
  HoleStep next(CptState& s);

  // While set, next passes each hole whose header `wanted` is false of and
  // after which another hole follows: its header is read as always, its
  // correction and reading lines only checked (and read as always where the
  // check cannot vouch that reading them tells nothing), and in result mode
  // its layering line taken without the layer means. Such a hole tells what
  // reading it tells and leaves its header and layer depths; its
  // corrections, readings and layer means are those an earlier hole left.
  // For the go-to, which shows none of the holes it passes and reads the one
  // it ends on in full.
  void passUnless(std::function<bool(const CptState&)> wanted) { wanted_ = std::move(wanted); }

  // The current hole's layering line: not taken yet (a data file's hole, or
  // none read), taken and accepted, or refused (the hole has no layers).
  enum class Layering { Unread, Accepted, Rejected };
  Layering layering() const { return layering_; }
  // The hole is to take its layering line again (a new calculation).
  void forgetLayering() { layering_ = Layering::Unread; }
  // Reads the current hole's layering line, with the layer means when it is
  // accepted.
  HoleStep takeLayering(CptState& s);

  // The depth and probe factor of the last header read, as read: the
  // readings then take a factor of 0 as 1, but its box shows the 0.
  struct Head {
    Value depth, factor;
  };
  const Head& head() const { return head_; }

  const std::string& path() const { return in_.path(); }
  int line() const { return in_.line(); }
  // True when nothing but empty lines is left.
  bool atEnd() const { return in_.atEnd(); }

 private:
  void readLayering(CptState& s, HoleStep& step, bool means = true);
  void readFault(const CptState& s, const ReadError& e, HoleStep& step) const;
  HoleMessage message(HoleMessage::Kind kind, const CptState& s, std::string text,
                      std::string title = {}) const;

  HoleReader in_;
  Layering layering_ = Layering::Unread;
  Head head_;
  std::function<bool(const CptState&)> wanted_;
};

}  // namespace kv::cpt
