// A PDF file that grows by one page at a time (the soil window's results
// pages), each page drawn on the printer canvas.
//
// A page is added as an update at the end of the file: the old bytes stay as
// they are, followed by the new page's objects under numbers after the old
// ones, a new version of the page tree with the extra page, and a
// cross-reference section that points back to the old one. Readers see the
// old pages unchanged and the new page after them. A file whose structure
// cannot be read this way (not a PDF, cut short, a compressed
// cross-reference) is refused and left untouched.
#pragma once

#include <QByteArray>
#include <optional>

#include "form/page_file.h"

namespace kv::qtui {

// `pdf` with the first page of `onePage` (a PDF file as Qt writes it) added
// after its pages; nothing when either file's structure cannot be read.
std::optional<QByteArray> withPageAdded(const QByteArray& pdf, const QByteArray& onePage);

class PdfPageFile : public PageFile {
 public:
  void appendPage(const std::string& path, const std::function<void(Canvas&)>& draw) override;
};

}  // namespace kv::qtui
