// The errors of reading and writing files, in the words the user reads.
#pragma once

#include <stdexcept>
#include <string>

namespace kv {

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

}  // namespace kv
