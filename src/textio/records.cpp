/*
 * Gathers GBK records in memory: content goes through put, which converts it and tracks the open
 * line's column, while closing line ends go straight into bytes_ with the column reset.
 */
#include "textio/records.h"

#include "textio/gbk.h"

namespace kv {

void RecordWriter::put(std::string_view utf8) {
  std::string g = utf8ToGbk(utf8);
  // Columns count GBK bytes, so a two-byte character takes two; trail bytes start at 0x40, so no
  // match falls inside a character.
  std::size_t lastEnd = g.find_last_of("\r\n");
  if (lastEnd == std::string::npos)
    column_ += g.size();
  else
    column_ = g.size() - lastEnd - 1;
  bytes_ += g;
}

void RecordWriter::print(const std::vector<PrintItem>& items) {
  for (const PrintItem& item : items) {
    if (item.value.isNumber())
      put(printedForm(item.value));
    else if (item.value.isText())
      put(item.value.text());
    if (item.sep == ',') {
      // Always advances: column 5 goes to 14, and column 14 to 28.
      std::size_t next = (column_ / 14 + 1) * 14;
      put(std::string(next - column_, ' '));
    }
  }
  if (items.empty() || (items.back().sep != ';' && items.back().sep != ',')) {
    bytes_ += "\r\n";
    column_ = 0;
  }
}

void RecordWriter::write(const std::vector<Value>& items) {
  bool first = true;
  for (const Value& v : items) {
    // Comes before the type checks, so an empty value still keeps its place between commas.
    if (!first) put(",");
    first = false;
    if (v.isNumber())
      put(generalForm(v));
    else if (v.isText())
      put("\"" + v.text() + "\"");
  }
  bytes_ += "\r\n";
  column_ = 0;
}

void RecordWriter::text(std::string_view utf8, bool line) {
  put(utf8);
  if (line) {
    bytes_ += "\r\n";
    column_ = 0;
  }
}

void RecordWriter::append(const RecordWriter& other) {
  // An empty writer's column is 0 and would wrongly reset this one's open line.
  if (other.bytes_.empty()) return;
  bytes_ += other.bytes_;
  column_ = other.column_;
}

void RecordWriter::clear() {
  bytes_.clear();
  column_ = 0;
}
}  // namespace kv
