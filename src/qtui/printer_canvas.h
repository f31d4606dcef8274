// The printer page as a drawing surface: full-page millimetre coordinates on
// a QPrinter (a real printer through CUPS, or a PDF file).
//
// Pages and jobs: the painter begins lazily at the first drawing of a page,
// with the paper set by the last setPaper(). A page stays open across
// commands until endPage() (the A3 pair); the next drawing after endPage()
// starts a new page. On a real printer every ended page is sent as a job of
// its own at once, so each sheet comes out when it is printed. Into a PDF
// file the pages accumulate in one document, which endDoc() finishes; the
// window calls endDoc() when it closes or the printer changes, and the
// destructor finishes a document still open.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPainter>

#include "form/canvas.h"

class QPrinter;

namespace kv::qtui {

class PrinterCanvas : public Canvas {
 public:
  // Resolution of a PDF file target, in dots per inch.
  static constexpr int kPdfResolution = 600;

  // The printer is owned by the application and shared with the print dialog.
  explicit PrinterCanvas(QPrinter& printer);
  ~PrinterCanvas() override;
  PrinterCanvas(const PrinterCanvas&) = delete;
  PrinterCanvas& operator=(const PrinterCanvas&) = delete;

  // No page to clear on paper: moves the current position to (0, 0).
  void cls() override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override;
  double textHeight() override;
  double averageCharWidth() override;

  void setPaper(Paper paper, Orientation orientation) override;
  void endPage() override;
  void endDoc() override;

  QPrinter& printer() { return printer_; }
  bool documentOpen() const { return painter_.isActive(); }
  // Pages begun since construction.
  int pagesStarted() const { return pagesStarted_; }
  // The QFont a text drawn now would use.
  QFont currentFont() const;

 protected:
  void drawText(double x, double y, const std::string& utf8) override;

 private:
  void beginPage();
  void applyLayout();
  QPen pen() const;
  double px(double v) const;      // canvas unit -> printer pixels
  double fromPx(double p) const;  // printer pixels -> canvas unit

  QPrinter& printer_;
  QPainter painter_;
  QPageLayout layout_;
  bool pageOpen_ = false;
  int pagesStarted_ = 0;
};

}  // namespace kv::qtui
