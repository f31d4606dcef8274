#include "site/codes.h"

namespace kv::site {

std::string codesFileName(const std::string& resultFile) {
  const std::size_t slash = resultFile.find_last_of('/');
  const std::size_t dot = resultFile.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? resultFile.substr(0, dot) : resultFile;
  const std::string ext = hasExt ? resultFile.substr(dot + 1) : "";
  const bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
  return stem + (lower ? ".lyr" : ".LYR");
}

}  // namespace kv::site
