// The codes of a site's holes from the codes files beside their result files
// (NAME.RLT -> NAME.LYR), each file's codes applied to its own holes only:
// a hole number may come again in another file.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "site/codes.h"
#include "site/holes.h"

namespace kv::site {

struct CodesBeside {
  std::string path;                      // the codes file beside the result file
  bool read = false;                     // there was one, and it was read
  std::set<std::string> holes;           // the holes it has lines for
  std::vector<CodeMismatch> mismatches;  // as applyCodes tells them
};

// One per result file of the site, in the site's order; the holes keep
// their order. A result file without a codes file beside it leaves its
// holes uncoded. Throws SiteError for a codes file that cannot be read.
std::vector<CodesBeside> applyCodesBeside(Site& site);

// A site opened as the site window opens it: readSite, the codes files
// beside the result files read meanwhile on a thread of their own, then
// applied as applyCodesBeside applies them. The same faults (SiteError): one
// of the result files first, then one of the codes files.
struct OpenedSite {
  Site site;
  std::vector<CodesBeside> beside;
};
OpenedSite openSite(const std::vector<std::string>& resultFiles, const std::string& programDir);

}  // namespace kv::site
