// Wording of the window's messages about files.
#pragma once

#include <string>

#include "textio/textfile.h"

namespace kv::soil {

// The cause of a read error in the window's language.
inline std::string causeText(const ReadError& e) {
  const std::string& c = e.cause();
  if (c.find("past the end") != std::string::npos) return "文件在此结束";
  if (c.find("cannot open") != std::string::npos) return "文件不存在或无法读取（" + c + "）";
  return c;
}

}  // namespace kv::soil
