// Records written as the files' own writer writes them, in GBK.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "textio/value.h"

namespace kv {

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

}  // namespace kv
