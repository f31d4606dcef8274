#include "qtui/pdf_pages.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFileInfo>
#include <QPrinter>
#include <exception>
#include <vector>

#include "qtui/printer_canvas.h"
#include "qtui/qt_text.h"
#include "textio/textfile.h"

namespace kv::qtui {

namespace {

// A file read as it is: a damaged one is refused (an exception), not mended.
// What the reader says of its structure is let go (other programs' files
// give a wrong count of objects); its complaints stay out of the terminal.
void readStrictly(QPDF& pdf, const char* name, const QByteArray& bytes) {
  pdf.setSuppressWarnings(true);
  pdf.setAttemptRecovery(false);
  pdf.processMemoryFile(name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  pdf.getWarnings();
}

}  // namespace

std::optional<QByteArray> withPageAdded(const QByteArray& pdf, const QByteArray& onePage) {
  try {
    QPDF old, added;
    readStrictly(old, "old", pdf);
    readStrictly(added, "page", onePage);
    // A page added to an encrypted file would not be encrypted.
    if (old.isEncrypted()) return std::nullopt;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(added).getAllPages();
    if (pages.empty()) return std::nullopt;
    // The new page holds its size, resources and turn itself, and the old
    // tree's nodes keep none for it to take over (a /Rotate 90 of another
    // program's file would turn it): each old page gets them as its own.
    added.pushInheritedAttributesToPage();
    old.pushInheritedAttributesToPage();
    QPDFObjectHandle page = pages.front().getObjectHandle();
    if (!page.hasKey("/Rotate")) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
    QPDFPageDocumentHelper(old).addPage(pages.front(), false);

    // Written whole; the streams go through as they are.
    QPDFWriter writer(old);
    writer.setOutputMemory();
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    // An object or page that could not be read as it is.
    if (old.anyWarnings() || added.anyWarnings()) return std::nullopt;
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                      static_cast<qsizetype>(out->getSize()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void PdfPageFile::appendPage(const std::string& path, const std::function<void(Canvas&)>& draw) {
  const QString name = qs(path);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(name);
  PrinterCanvas canvas(printer);
  canvas.setPaper(Paper::A4, Orientation::Portrait);
  draw(canvas);
  const std::vector<PrinterCanvas::Page> pages = canvas.pdfPages(name);
  const QByteArray page =
      pages.empty() ? QByteArray()
                    : PrinterCanvas::pdfFile({pages.front()}, QFileInfo(name).completeBaseName());
  if (page.isEmpty()) throw WriteError(path, "无法生成PDF页面");
  // Drawn before the lock is taken: another window waits only for the
  // reading and writing of the file.
  updateFile(path, [&](const std::string& old) {
    if (old.empty()) return page.toStdString();
    const std::optional<QByteArray> bytes = withPageAdded(QByteArray::fromStdString(old), page);
    if (!bytes) throw WriteError(path, "这个文件不是本程序能续写的PDF文件，未作改动");
    return bytes->toStdString();
  });
}

}  // namespace kv::qtui
