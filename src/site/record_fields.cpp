/*
 * Splits a comma-separated line into typed values and gives the codes files their shared messages
 * and replacement step. readRecord checks the number of fields and throws a SiteError with the
 * file and line from lineText; on saving, replaceCodesFile turns a failed write into a SiteError
 * as well.
 */
#include "site/record_fields.h"

#include <cmath>
#include <string_view>

#include "textio/errors.h"
#include "textio/files.h"

namespace kv::site {

std::vector<Value> readRecord(TextReader& in, std::size_t fields, const std::string& what) {
  std::vector<Value> v;
  readRecord(in, fields, what, v);
  return v;
}

void readRecord(TextReader& in, std::size_t fields, const std::string& what,
                std::vector<Value>& v) {
  // Taken before the read, so that the message below names the record's own line.
  const int line = in.line();
  const std::string_view text = in.readLineView();
  v.clear();
  // Fields as the record writer writes them: texts in quotes (a comma inside
  // them is text), numbers bare, an empty field empty.
  for (std::size_t pos = 0;;) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t end;
    if (pos < text.size() && text[pos] == '"') {
      // Without a closing quote the text runs to the end of the line. In "a,b",2 the quote closes
      // at 4, so the comma is looked for from there and found at 5.
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t stop = close == std::string_view::npos ? text.size() : close;
      v.emplace_back(std::string(text.substr(pos + 1, stop - pos - 1)));
      end = text.find(',', stop);
    } else {
      end = text.find(',', pos);
      const std::string_view raw =
          text.substr(pos, end == std::string_view::npos ? end : end - pos);
      double d = 0;
      if (TrimView(raw).empty())
        v.emplace_back();
      else if (isNumericText(raw, &d) && std::isfinite(d))
        v.emplace_back(d);
      else
        v.emplace_back(std::string(raw));
    }
    if (end == std::string_view::npos) break;
    // After a trailing comma the loop runs once more on nothing, so 1, gives two fields, the
    // second empty; an empty line gives one.
    pos = end + 1;
  }
  if (fields != 0 && v.size() != fields)
    throw SiteError(lineText(in.path(), line) + "：" + what + "应有" + std::to_string(fields) +
                    "项，这一行" + (v.size() < fields ? "不够" : "多出") + "，未读入");
}

std::string trimmedText(const Value& v) {
  return std::string(v.isText() ? TrimView(v.text()) : TrimView(v.str()));
}

std::string lineText(const std::string& file, int line) {
  return file + "，第" + std::to_string(line) + "行";
}

SiteError unreadableCodesFile(const std::string& path, const SiteError& why) {
  return SiteError("分层编号文件 " + path +
                   " 读不出，其中的编号会丢失，分层编号未保存，文件未改动（" + why.what() + "）");
}

void replaceCodesFile(const std::string& path, const std::string& bytes) {
  try {
    replaceFile(path, bytes);
  } catch (const WriteError& e) {
    throw SiteError("无法写入分层编号文件 " + path + "：" + e.cause() + "，原文件未改动");
  }
}

}  // namespace kv::site
