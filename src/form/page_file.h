// A file of printed pages that grows by one page at a time, each drawn on a
// printer page in millimetres.
#pragma once

#include <functional>
#include <string>

#include "form/canvas.h"

namespace kv {

class PageFile {
 public:
  virtual ~PageFile() = default;
  // Adds one A4 portrait page, drawn by `draw`, after the pages of the file
  // `path` (made when missing). The file is replaced whole, so a failure
  // leaves it as it was; WriteError says why, also for a file whose pages
  // cannot be kept.
  virtual void appendPage(const std::string& path, const std::function<void(Canvas&)>& draw) = 0;
};

}  // namespace kv
