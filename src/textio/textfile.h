// GBK text files: sequential reading from the start and safe appending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/value.h"

namespace kv {

// GBK (code page 936) bytes <-> UTF-8 text. A byte that is not part of a valid
// GBK character is kept as U+F780 + (byte - 0x80) (a private-use code point
// that the code page does not use) so that it is written back unchanged.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
// Columns a UTF-8 text takes in a GBK file: its byte length in GBK.
std::size_t gbkColumns(std::string_view utf8);

// A read error: missing file, read past the end, a field that does not fit
// its numeric target. Carries the file name and the 1-based line.
class ReadError : public std::runtime_error {
 public:
  ReadError(std::string file, int line, std::string what);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  // The cause alone, without file and line.
  const std::string& cause() const { return cause_; }

 private:
  std::string file_;
  int line_;
  std::string cause_;
};

// A failed append (full disk, file too large, write-protected, not a regular
// file) or a failed undo of one. The cause says when bytes of the append had
// to be left in the file.
class WriteError : public std::runtime_error {
 public:
  WriteError(std::string file, std::string what, int error = 0);
  const std::string& file() const { return file_; }
  // The cause alone, without the file.
  const std::string& cause() const { return cause_; }
  // The system's error number behind it, 0 when there is none.
  int error() const { return error_; }

 private:
  std::string file_;
  std::string cause_;
  int error_;
};

// A system error number in the words the windows speak to the user: Chinese
// always, with the number where there is no text of ours for it.
std::string systemErrorText(int err);

// A file opened for reading from its start. Line ends: CR LF, lone CR, lone LF.
class TextReader {
 public:
  // Throws ReadError when the file cannot be opened.
  explicit TextReader(const std::string& path);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  const std::string& path() const { return path_; }
  // 1-based number of the line the next read starts in.
  int line() const { return line_; }

  // True when no byte is left.
  bool eof() const;
  // True when nothing but line ends (CR, LF, any number of them) is left: the
  // empty lines an editor leaves after the last record end the file. Reads
  // ahead past them, so it is meant for the end of a record.
  bool onlyLineEndsLeft() const;
  // Whole-line read (terminator removed). Past the end: ReadError.
  std::string readLine();
  // The same as a view, valid until the next read: no copy of a plain ASCII
  // line.
  std::string_view readLineView();
  // The next line's first fields, at most out.size() of them, read as Val
  // reads them straight from the bytes read ahead. False, with nothing read,
  // for a line that only the general way (readLineView, Val) reads right:
  // not plain ASCII, a field that is not a plain number, the end of the
  // file, or a line longer than what is read ahead.
  struct NumberLine {
    std::size_t count = 0;   // numbers put into out
    std::string_view rest;   // what follows them ("" when no field is left)
    std::string_view whole;  // the line; both valid until the next read
  };
  bool readNumberLine(std::span<double> out, NumberLine* line);
  // Field read into a value target: number, empty or text. ReadError for a
  // number beyond the range of a double.
  Value readValue();
  // Field read into a text target: the field's text.
  std::string readText();
  // Field read into a numeric target (double): Val of the field, 0 when empty;
  // ReadError when the number does not fit.
  double readNumber();
  // Single-precision target; ReadError beyond the range of a single.
  float readSingle();
  // 16-bit integer target: rounded half to even; ReadError when it does not fit.
  std::int16_t readInt16();

 private:
  // Reads one field: a view into the buffer, valid until the next read.
  std::string_view fieldBytes(bool numeric, bool* quoted);
  // The byte i places after the read position, or -1 past the end of the file.
  int at(std::size_t i) const {
    return pos_ + i < end_ ? static_cast<unsigned char>(buf_[pos_ + i]) : atSlow(i);
  }
  int atSlow(std::size_t i) const;
  // Reads the next chunk of the file behind the unread bytes; false at its end.
  bool fill() const;

  // The file is read through a buffer of a few chunks, grown only while one
  // line or field is longer than it, so a large file never lies in memory
  // whole. Reading ahead does not change what the reader has read.
  std::string path_;
  mutable int fd_ = -1;
  mutable std::vector<char> buf_;
  mutable std::size_t pos_ = 0;  // first unread byte in buf_
  mutable std::size_t end_ = 0;  // end of the bytes read into buf_
  std::string converted_;        // the last line read as a view, when not ASCII
  int line_ = 1;
};

// One print-style item and what follows it: ';' nothing, ',' next zone,
// 0 end of list (only meaningful on the last item).
struct PrintItem {
  Value value;
  char sep = 0;
};

// Builds records in memory, in GBK, for one append. Print-style lines keep
// their open column across calls.
class RecordWriter {
 public:
  // Print-style line: items with their separators; an empty list writes CR LF.
  // The line stays open when the last item has ';' or ','.
  void print(const std::vector<PrintItem>& items);
  // Write-style line: items separated by commas, texts quoted, numbers in the
  // general form, empty values as nothing; CR LF at the end.
  void write(const std::vector<Value>& items);
  // Raw text (UTF-8) without terminator; a CR LF follows when line is true.
  void text(std::string_view utf8, bool line = true);
  // The records of another writer, after these.
  void append(const RecordWriter& other);

  const std::string& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  void clear();

 private:
  void put(std::string_view utf8);
  std::string bytes_;
  std::size_t column_ = 0;  // 0-based column in the open line
};

// Length of a file in bytes; 0 when it does not exist.
std::uint64_t fileLength(const std::string& path);
// True when the file exists and is a regular file.
bool fileExists(const std::string& path);

// Past a file size limit (ulimit -f) the kernel ends the process with
// SIGXFSZ. Ignored, the write fails with EFBIG and is told like any other
// failure.
void ignoreFileSizeSignal();

// Where an append went: the file (device and inode) and the bytes it took,
// from start to end.
struct AppendReceipt {
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t start = 0, end = 0;
  // False when another writer's bytes came between ours: the range is not
  // ours alone and is never cut.
  bool ownRange = true;
};

// Appends bytes to a regular file (created when missing, never truncated),
// holding the file's lock so that two windows never interleave. The bytes
// are written whole or not at all: on a failure this append's bytes are cut
// back, on the descriptor it wrote through, when nothing lies after them and
// the file is still the one it opened, and WriteError is thrown. A FIFO or a
// device is refused without waiting on it. `heading` goes before the bytes
// when the file is empty as seen under the lock, so that two writers into a
// new file never both write it.
AppendReceipt appendToFile(const std::string& path, std::string_view bytes,
                           std::string_view heading = {});

// Takes a whole append back: cuts the file to receipt.start when it is still
// the file the append went to and still ends where the append ended.
// Otherwise the file stays as it is and WriteError says why.
void undoAppend(const std::string& path, const AppendReceipt& receipt);

// The bytes of a regular file, read whole; empty when there is no such file.
// Throws ReadError when the name is taken by a folder or something else
// that is not a regular file, or the file cannot be read.
std::string readWholeFile(const std::string& path);

// What replaceFile does when the name is taken.
enum class IfTaken { Replace, Keep };

// Puts `bytes` in the place of the file `path` (created when missing): they
// are written whole to a new file of a unique name in the same folder,
// synced, and renamed over the old one, so a failure at any point leaves the
// old file as it was. The new file keeps the old one's permission bits; a
// link is followed to the file it names. With IfTaken::Keep a file that has
// the name, or takes it while the bytes are written, is kept and the result
// is false. Throws WriteError.
bool replaceFile(const std::string& path, std::string_view bytes,
                 IfTaken ifTaken = IfTaken::Replace);

}  // namespace kv

namespace kv {

// Replaces the file `path` (created when missing) by update(its bytes) while
// holding the file's lock, the one appendToFile takes, so that two windows
// that each add to the file both find their part in it. A file missing or
// empty gives update an empty old text. Another holder of the lock is waited
// for a bounded time; a file replaced while waiting is taken up again under
// its new name. When update throws or the file cannot be replaced, the file
// stays as it was (a file this call made is taken away again) and the error
// goes on; the file's own problems come as WriteError.
void updateFile(const std::string& path,
                const std::function<std::string(const std::string& old)>& update);

}  // namespace kv
