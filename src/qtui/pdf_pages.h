// A PDF file that grows by one page at a time (the soil window's results
// pages), each page drawn on the printer canvas.
//
// A page is added by reading the whole file, adding the page after its pages
// and writing the whole file anew in its place, all under the file's lock, so
// that windows saving at the same time each find their page in it. The old
// pages keep their contents and look; their objects may be renumbered and
// the file's layout changes. A file that cannot be read as it is (not a PDF,
// cut short, damaged, encrypted) is refused and left untouched.
#pragma once

#include <QByteArray>
#include <optional>

#include "form/page_file.h"

namespace kv::qtui {

// `pdf` with the first page of `onePage` (a PDF file as Qt writes it) added
// after its pages, with its own size, resources and turn (none taken over
// from the old file's page tree); nothing when either file cannot be read as
// it is, or `pdf` is encrypted.
std::optional<QByteArray> withPageAdded(const QByteArray& pdf, const QByteArray& onePage);

class PdfPageFile : public PageFile {
 public:
  void appendPage(const std::string& path, const std::function<void(Canvas&)>& draw) override;
};

}  // namespace kv::qtui
