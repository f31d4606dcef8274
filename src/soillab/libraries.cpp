// Load_Libraries: the three calibration files of the program folder.
#include <cmath>

#include "soillab/messages.h"
#include "soillab/window.h"

namespace kv::soil {

namespace {

// The kind selects both the capacity and the record layout in loadLibrary: Boxes have two fields,
// the other two kinds share a layout of three.
enum LibraryKind { Pycnometers = 0, Rings = 1, Boxes = 2 };

std::int16_t boxNumber(TextReader& r) {
  // Taken before the read, which may move the reader on, so that the message names the line the
  // field stands on.
  const int line = r.line();
  const Value v = numberField(r, "称量盒编号");
  const double n = v.num();
  // The range is tested before the cast, since converting an out-of-range double to a 16-bit
  // integer is undefined. 12.5 and 40000 are both refused.
  if (n != std::floor(n) || n < -32768 || n > 32767)
    throw BadField{line,
                   "称量盒编号“" + clipForMessage(v.str()) + "”不是 -32768 到 32767 之间的整数"};
  return static_cast<std::int16_t>(n);
}

}  // namespace

// The first library that stops ends the whole load, so the order here must agree with the names
// passed for the later files.
void SoilWindow::Load_Libraries() {
  // A stop names the libraries left unread, so none is taken for loaded.
  if (!loadLibrary(st_.BzpFile, Pycnometers, "环刀库文件和称量盒库文件")) return;
  if (!loadLibrary(st_.HdFile, Rings, "称量盒库文件")) return;
  loadLibrary(st_.LhFile, Boxes, "");
}

// Returns true only when the file was read to its end. Records are written straight into st_, so
// after a stop the earlier ones stay and the entries from k on keep what they held before.
bool SoilWindow::loadLibrary(const Value& pathValue, int kind, const std::string& later) {
  const std::string path = pathValue.str();
  const std::string stopped = "库文件的读入已停止，已读入的记录保留。" +
                              (later.empty() ? std::string() : "\n" + later + "未读入。");
  std::unique_ptr<TextReader> r;
  try {
    r = std::make_unique<TextReader>(path);
  } catch (const ReadError& e) {
    tell("无法打开库文件 " + path + "：" + causeText(e) + "。\n" + stopped);
    return false;
  }
  try {
    r->readLine();  // heading, any text
  } catch (const ReadError& e) {
    tell("库文件 " + path + " 没有标题行：" + causeText(e) + "。\n" + stopped);
    return false;
  }
  const int capacity = kind == Boxes ? kLhSize : kLibSize;
  int k = 0;
  while (!r->eof()) {
    // Tested before reading, so a file with exactly the capacity passes and only a further record
    // stops the load.
    if (k >= capacity) {
      tell("库文件 " + path + " 的记录多于 " + std::to_string(capacity) + " 条，从第 " +
           std::to_string(capacity + 1) + " 条记录起未读入（第 " + std::to_string(r->line()) +
           " 行）。\n" + stopped);
      return false;
    }
    // A record may span several lines: an incomplete one is reported by its first line, a bad
    // field by its own.
    const int firstLine = r->line();
    try {
      // A record is stored only when all of its fields were read.
      if (kind == Boxes) {
        const std::int16_t no = boxNumber(*r);
        const Value mass = numberField(*r, "称量盒质量");
        st_.LhLibNo[k] = no;
        st_.LhLibMass[k] = mass;
      } else {
        // Pycnometers and rings: a number and two measures.
        const bool bzp = kind == Pycnometers;
        // Not checked as a number, unlike a box number: a text is accepted here, and sameValue can
        // match it by its text.
        const Value no = r->readValue();
        const Value a = numberField(*r, bzp ? "比重瓶装满水的质量" : "环刀质量");
        const Value b = numberField(*r, bzp ? "比重瓶质量" : "环刀体积");
        (bzp ? st_.BzpLibNo : st_.HdLibNo)[k] = no;
        (bzp ? st_.BzpLibFull : st_.HdLibMass)[k] = a;
        (bzp ? st_.BzpLibEmpty : st_.HdLibVolume)[k] = b;
      }
    } catch (const ReadError& e) {
      tell("库文件 " + path + " 第 " + std::to_string(k + 1) + " 条记录（第 " +
           std::to_string(firstLine) + " 行起）不完整：" + causeText(e) + "。\n" + stopped);
      return false;
    } catch (const BadField& e) {
      tell("库文件 " + path + " 第 " + std::to_string(k + 1) + " 条记录（第 " +
           std::to_string(e.line) + " 行）：" + e.cause + "。\n" + stopped);
      return false;
    }
    ++k;
  }
  return true;
}

}  // namespace kv::soil
