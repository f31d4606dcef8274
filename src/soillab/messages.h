// Wording of the window's messages about files.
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

}  // namespace kv::soil
