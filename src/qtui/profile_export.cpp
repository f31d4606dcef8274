/*
 * Renders a profile sheet that has already been laid out, always by way of a PrinterCanvas.
 * Printing loops over the printer's pages and leaves committing or discarding the job to the
 * caller. The PDF writer streams the whole sheet as one page, while the SVG writer records that
 * page, replays it into memory and replaces the target file at the end.
 */
#include "qtui/profile_export.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include "qtui/qt_text.h"
#include "textio/files.h"

namespace kv::qtui {

namespace {

QString titleOf(const site::ProfileSource& src) {
  return qs(src.site.title.empty() ? std::string("静力触探剖面图")
                                   : src.site.title + " 静力触探剖面图");
}

// The printer canvas's paper for the sheet: A3 or A4 landscape, or the long
// sheet's own size.
void setProfilePaper(PrinterCanvas& canvas, const site::ProfileSheet& sheet) {
  if (sheet.paper == site::ProfilePaper::Long)
    canvas.setPageSize(sheet.width, sheet.height);
  else
    canvas.setPaper(sheet.paper == site::ProfilePaper::A4 ? Paper::A4 : Paper::A3,
                    Orientation::Landscape);
}

}  // namespace

void printProfile(PrinterCanvas& canvas, const site::ProfileSource& src,
                  const site::ProfileSheet& sheet, const std::string& date) {
  const int pages = site::printerPages(sheet);
  for (int p = 0; p < pages; ++p) {
    // A long sheet goes out in A3 pieces here, so setProfilePaper, which would give the sheet's
    // full length, serves only A3 and A4.
    if (sheet.paper == site::ProfilePaper::Long)
      canvas.setPaper(Paper::A3, Orientation::Landscape);
    else
      setProfilePaper(canvas, sheet);
    site::drawProfilePage(src.site, src.curves, sheet, date, canvas, p);
    canvas.endPage();
  }
}

void writeProfilePdf(const site::ProfileSource& src, const site::ProfileSheet& sheet,
                     const std::string& date, const QString& path) {
  // Texts are measured on a PDF printer, as the sheets are.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setDocName(titleOf(src));
  PrinterCanvas canvas(printer);
  canvas.streamTo(path);
  setProfilePaper(canvas, sheet);
  site::drawProfile(src.site, src.curves, sheet, date, canvas);
  canvas.finish();
}

void writeProfileSvg(const site::ProfileSource& src, const site::ProfileSheet& sheet,
                     const std::string& date, const QString& path) {
  // Drawn as a print would draw it, then replayed onto the SVG generator.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  PrinterCanvas canvas(printer);
  canvas.beginPreview();
  setProfilePaper(canvas, sheet);
  site::drawProfile(src.site, src.curves, sheet, date, canvas);
  canvas.endPage();
  // The recorded page is taken out before endPreview, and the replay below works from this vector.
  const std::vector<PrinterCanvas::Page> pages = canvas.previewPages();
  canvas.endPreview();

  // The printer canvas's pens are printer pixels: the SVG is drawn at the same resolution.
  constexpr int kDpi = PrinterCanvas::kPdfResolution;
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&bytes);
  svg.setResolution(kDpi);
  // Sheet sizes are millimetres: 254 mm is 10 inches, so 10 × kDpi pixels. setSize takes whole
  // pixels; the view box keeps the fraction.
  const QSizeF px(sheet.width * kDpi / 25.4, sheet.height * kDpi / 25.4);
  svg.setSize(px.toSize());
  svg.setViewBox(QRectF(QPointF(0, 0), px));
  svg.setTitle(titleOf(src));
  QPainter painter;
  if (!painter.begin(&svg)) throw CanvasError("不能写入SVG文件" + ss(path) + "：不能开始绘图");
  for (const auto& page : pages) PrinterCanvas::drawPage(painter, svg, page);
  // The generator writes its document out when painting ends, so bytes may be read only after
  // this.
  painter.end();
  try {
    replaceFile(ss(path), std::string_view(bytes.data().constData(),
                                           static_cast<std::size_t>(bytes.data().size())));
  } catch (const WriteError& e) {
    // Rethrown as CanvasError, the type the header promises.
    throw CanvasError("不能写入SVG文件" + ss(path) + "：" + e.cause());
  }
}

}  // namespace kv::qtui
