// A GBK text file read sequentially from its start (or from where an earlier
// reader of it stood), line by line or field by field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/errors.h"
#include "textio/value.h"

namespace kv {

// A file opened for reading from its start, or on from a place an earlier
// reader of it stood at. Line ends: CR LF, lone CR, lone LF.
class TextReader {
 public:
  // Throws ReadError when the file cannot be opened.
  explicit TextReader(const std::string& path);
  // Opens the file to read on from a place an earlier reader of it gave
  // (position() and line() there): it reads as that reader read on.
  TextReader(const std::string& path, std::uint64_t position, int line);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  const std::string& path() const { return path_; }
  // 1-based number of the line the next read starts in.
  int line() const { return line_; }
  // The byte of the file the next read starts at.
  std::uint64_t position() const { return filled_ - (end_ - pos_); }
  // The file opened, as the system knows it: a file replaced under its name
  // since is another.
  struct Identity {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
  };
  const Identity& identity() const { return identity_; }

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
  // How many fields a line may hold, as the hole lines split them.
  struct FieldLimits {
    std::size_t min = 0, max = 0;
  };
  // Reads past the next lines.size() lines when each ends in LF or CR LF and
  // holds as many fields as its limits allow, and `thenLines` more lines
  // and then something other than line ends follow them, all within a few
  // kilobytes read ahead. False, with nothing read, for anything else.
  // Nothing is parsed: whatever their other bytes, such lines read without
  // fault (a field is read as Val reads it, and a GBK byte never pairs with
  // a comma or a line end), so only their ends and commas are looked at.
  bool skipFieldLines(std::span<const FieldLimits> lines, int thenLines);
  // Field read into a value target: number, empty or text. ReadError for a
  // number beyond the range of a double.
  Value readValue();

 private:
  // Reads one field: a view into the buffer, valid until the next read.
  std::string_view fieldBytes(bool* quoted);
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
  Identity identity_;
  mutable int fd_ = -1;
  mutable std::vector<char> buf_;
  mutable std::size_t pos_ = 0;       // first unread byte in buf_
  mutable std::size_t end_ = 0;       // end of the bytes read into buf_
  mutable std::uint64_t filled_ = 0;  // the file's bytes before end_
  std::string converted_;             // the last line read as a view, when not ASCII
  // A failed read of the file while lines were only checked: told when a
  // read needs the bytes it did not give, at the line that read is on.
  mutable std::string failed_;
  int line_ = 1;
};

}  // namespace kv
