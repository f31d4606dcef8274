// The printer page as a drawing surface: full-page millimetre coordinates on
// the printer the print dialog chose (a real printer through CUPS, or a PDF
// file).
//
// Every page is kept as a drawing record (lines and texts in millimetres with
// their pen and font), and drawn on the device only when it is sent. A page
// stays open across commands until endPage() (the A3 pair); the next drawing
// after endPage() starts a new page, with the paper of the last setPaper().
//
// Sending (commit): a real printer gets every ended page as a job of its own,
// so each sheet comes out when it is printed. A PDF file holds every page
// printed to that file name in this run, in order, including a page still
// open (a half-filled A3 page), so the file is complete and valid after every
// print command and a later print never truncates it. The first command
// writes it whole (under a temporary name renamed over the target); each
// later one appends only its own pages as an update of the file (the open
// page of the last command replaced by its new state), written whole or not
// at all, so a command costs the same at the 1st and the 1,000th page. A
// file changed by someone else since is written whole again. The shared
// printer is never painted on itself: a failed job cannot leave it active.
//
// Streaming (the exporter): pages are drawn into the PDF as they end and then
// dropped, so memory stays flat in the number of pages; finish() completes
// the file.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "form/canvas.h"
#include "qtui/fonts.h"
#include "qtui/lazy_printer.h"
#include "qtui/pdf_objects.h"

class QPainter;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace kv::qtui {

class PrinterCanvas : public Canvas {
 public:
  // Resolution of a PDF file target, in dots per inch.
  static constexpr int kPdfResolution = 600;

  // One drawn page: its paper and what was drawn on it, in millimetres.
  struct Op {
    enum class Kind { Line, Box, Text } kind;
    QPointF a, b;         // line ends / box corners; a text's top-left corner
    int pen = 1;          // printer pixels
    QFont font;           // Text
    QString text;         // Text
    bool dashed = false;  // Line, Box
    bool operator==(const Op&) const = default;
  };
  struct Page {
    QPageLayout layout;
    std::vector<Op> ops;
    bool operator==(const Page& o) const { return layout.isEquivalentTo(o.layout) && ops == o.ops; }
  };

  // The printer is owned by the application and shared with the print dialog.
  explicit PrinterCanvas(QPrinter& printer);
  // The same printer, made when a sheet or a measurement first needs it.
  explicit PrinterCanvas(LazyPrinter& printer);
  ~PrinterCanvas() override;
  PrinterCanvas(const PrinterCanvas&) = delete;
  PrinterCanvas& operator=(const PrinterCanvas&) = delete;

  // No page to clear on paper: moves the current position to (0, 0).
  void cls() override;
  void setFontName(const std::string& face) override;
  void setFontSize(double points) override;
  void setFontBold(bool b) override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override;
  double textHeight() override;
  double averageCharWidth() override;

  void setPaper(Paper paper, Orientation orientation) override;
  // A paper of its own size for the next page (a long sheet for a plotter).
  void setPageSize(double widthMm, double heightMm);
  void endPage() override;
  // Sends an open page's job to a real printer; a PDF file is written.
  void endDoc() override;
  void commit() override;
  void discard() override;

  // Streams the pages into the PDF file `path` instead of the printer's
  // target; the file appears, whole, only when finish() succeeds.
  void streamTo(const QString& path);
  // Ends the streamed file; throws CanvasError when it cannot be written.
  void finish();

  // Preview: drawing between the two calls goes to a scratch copy of the open
  // page (or new pages) and is forgotten afterwards; previewPages() are the
  // pages it drew, as a print would send them.
  void beginPreview() override;
  const std::vector<Page>& previewPages() const { return preview_; }
  void endPreview() override;

  // Draws pages on a device whose painter has begun, in its pixels; each page
  // after the first starts with a new page of the device.
  static void replay(QPainter& painter, QPagedPaintDevice& device, const std::vector<Page>& pages);
  // One page on any device whose painter has begun (an SVG file, a picture).
  static void drawPage(QPainter& painter, QPaintDevice& device, const Page& page);
  // The pages (at least one) as a whole PDF file with searchable text, as a
  // print to a file writes it; empty when the writer cannot begin.
  static QByteArray pdfFile(const std::vector<Page>& pages, const QString& title);
  // The same as Qt writes it, its text maps not yet corrected.
  static QByteArray drawnPdf(const std::vector<Page>& pages, const QString& title);

  QPrinter& printer() const { return source_.get(); }
  // A page is open (drawn on and not yet ended).
  bool documentOpen() const { return pageOpen_; }
  // Pages begun since construction.
  int pagesStarted() const { return pagesStarted_; }
  // The pages printed to the PDF file `fileName` in this run.
  std::vector<Page> pdfPages(const QString& fileName) const;
  // The QFont a text drawn now would use.
  QFont currentFont() const;

 protected:
  void drawText(double x, double y, const std::string& utf8) override;

 private:
  // A file's device, inode and length, to know it again.
  struct FileId {
    std::uint64_t dev = 0, ino = 0;
    qint64 size = 0;
    bool operator==(const FileId&) const = default;
  };
  static std::optional<FileId> idOf(const QString& path);
  struct Document {
    bool pdf = false;
    QString name;  // the PDF file, or the printer
    std::vector<Page> pages;
    // As the last command left it: its pages, and whether the last of them
    // stayed open with keptOps drawings (the left half of an A3 page).
    std::size_t keptPages = 0, keptOps = 0;
    bool keptOpen = false;
    std::size_t sentPages = 0;  // a real printer's pages sent as jobs
    // A PDF file as the last command wrote it: its first `pages` pages,
    // the last of them open with lastOps drawings when lastOpen.
    struct InFile {
      std::optional<PdfTail> tail;  // nothing: write it whole
      std::optional<FileId> id;
      std::size_t pages = 0, lastOps = 0;
      bool lastOpen = false;
    } inFile;
  };
  Page& page();
  Document& target();
  bool toPdf() const;
  void send(Document& doc);
  void sendPdf(Document& doc);
  // Appends the pages new since the last command to the file it wrote; false
  // when the file must be written whole.
  bool appendPdf(Document& doc);
  void sendPages(Document& doc);
  void rollBack(Document& doc);
  void checkpoint(Document& doc);
  // The metrics of the current font on the printer, built once per font.
  const QFontMetricsF& metrics();
  const TextCell& cell();
  double fromPx(double p) const;  // printer pixels -> canvas unit

  LazyPrinter given_;  // a printer handed in directly
  LazyPrinter& source_;
  QPageLayout layout_;
  bool pageOpen_ = false;
  int pagesStarted_ = 0;
  // PDF documents by file name; a real printer's pages by printer name.
  std::map<QString, Document> docs_;
  Document* open_ = nullptr;  // the document of the open page

  bool previewing_ = false;
  std::vector<Page> preview_;
  bool previewSaved_ = false;
  Page savedOpen_;

  struct Stream;
  std::unique_ptr<Stream> stream_;

  struct FontCache {
    QFont font;
    int dpi = 0;
    std::optional<QFontMetricsF> metrics;
    std::optional<TextCell> cell;
  };
  std::optional<FontCache> cache_;
};

}  // namespace kv::qtui
