// What a command (pdfinfo, pdftotext) writes to its standard output.
#pragma once

#include <cstdio>
#include <string>

namespace kv::test {

inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace kv::test
