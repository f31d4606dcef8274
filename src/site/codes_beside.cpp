#include "site/codes_beside.h"

#include <filesystem>
#include <utility>

namespace kv::site {

std::vector<CodesBeside> applyCodesBeside(Site& site) {
  std::vector<CodesBeside> out;
  std::vector<SiteHole> all = std::move(site.holes);
  site.holes.clear();
  std::vector<bool> taken(all.size(), false);
  for (const std::string& file : site.files) {
    CodesBeside& beside = out.emplace_back();
    beside.path = codesFileName(file);
    Site part;
    part.files = {file};
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!taken[i] && all[i].file == file) {
        taken[i] = true;
        part.holes.push_back(std::move(all[i]));
      }
    std::error_code ignored;
    if (std::filesystem::is_regular_file(beside.path, ignored)) {
      const CodesFile codes = readCodes(beside.path);
      beside.read = true;
      for (const CodeLine& l : codes.lines) beside.holes.insert(l.hole);
      beside.mismatches = applyCodes(part, codes);
    }
    for (SiteHole& h : part.holes) site.holes.push_back(std::move(h));
  }
  return out;
}

}  // namespace kv::site
