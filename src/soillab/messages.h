// Wording of the window's messages about files, and the checked number
// fields they report on.
#pragma once

#include <string>

#include "textio/textfile.h"

namespace kv::soil {

// The cause of a read error, for a message that already says which file
// could not be opened or read.
inline std::string causeText(const ReadError& e) {
  static const std::string kOpen = "无法打开文件：";
  const std::string& c = e.cause();
  return c.rfind(kOpen, 0) == 0 ? c.substr(kOpen.size()) : c;
}

// A field that is neither a number nor empty where a number belongs, or a
// number that cannot be used, with the line it stands on.
struct BadField {
  int line;
  std::string cause;
};

// Reads a field of a library or data record that must be a number or empty;
// `what` names the field in the message.
inline Value numberField(TextReader& r, const char* what) {
  const int line = r.line();
  Value v = r.readValue();
  if (!v.isEmpty() && !v.isNumeric())
    throw BadField{line, std::string(what) + "“" + clipForMessage(v.str()) + "”不是数字"};
  return v;
}

}  // namespace kv::soil
