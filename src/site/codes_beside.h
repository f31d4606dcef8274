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

}  // namespace kv::site
