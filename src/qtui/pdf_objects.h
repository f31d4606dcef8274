// PDF files through the PDF library's object model: read as they are,
// written whole, or extended by an incremental update (new and changed
// objects after the file's end, with a cross-reference section of their own
// that points back to the one before), so that a file that grows by a page
// costs only that page to write.
#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

class QPDF;

namespace kv::qtui {

// Reads `bytes` into `pdf` as they are: a damaged file is refused (an
// exception), not mended. What the reader says of its structure is let go
// (other programs' files give a wrong count of objects); its complaints stay
// out of the terminal.
void readStrictly(QPDF& pdf, const char* name, const QByteArray& bytes);

// `pdf` written as a whole file, its streams as they are.
QByteArray wholeFile(QPDF& pdf);

// What an update needs to know of the file it extends.
struct PdfTail {
  qint64 size = 0;            // bytes in the file
  qint64 xref = 0;            // where its last cross-reference section begins
  int next = 0;               // the first object number not used (/Size)
  int pages = 0;              // the page tree's root, written anew by each update
  std::vector<int> kids;      // the page objects, in order
  QByteArray root, info, id;  // the trailer's entries, as written
};

// The tail of a whole file whose pages hang straight from the page tree's
// root (as Qt and wholeFile write them); nothing when it cannot be read as
// it is or its tree is deeper.
std::optional<PdfTail> tailOf(const QByteArray& pdf);

// The bytes that, appended to the file of `tail`, add the pages of
// `pagesPdf` (a PDF file as Qt writes it) after its pages, the first of them
// in place of the file's last page when `replaceLast`; their fonts' text
// maps corrected. `tail` becomes the tail of the file so extended. Throws
// std::exception when `pagesPdf` cannot be read.
QByteArray pagesUpdate(PdfTail& tail, const QByteArray& pagesPdf, bool replaceLast);

}  // namespace kv::qtui
