#include "qtui/printer_canvas.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPen>
#include <QPrinter>

#include "qtui/fonts.h"
#include "qtui/qt_text.h"
#include "qtui/units.h"

namespace kv::qtui {

namespace {

QPageLayout layoutFor(Paper paper, Orientation orientation) {
  QPageLayout l(
      QPageSize(paper == Paper::A3 ? QPageSize::A3 : QPageSize::A4),
      orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  l.setMode(QPageLayout::FullPageMode);
  return l;
}

}  // namespace

PrinterCanvas::PrinterCanvas(QPrinter& printer)
    : printer_(printer), layout_(layoutFor(Paper::A4, Orientation::Portrait)) {
  setUnit(CanvasUnit::Millimetres);
}

PrinterCanvas::~PrinterCanvas() {
  if (painter_.isActive()) painter_.end();
}

double PrinterCanvas::px(double v) const {
  return toPixels(v, unitsPerInch(unit()), printer_.resolution());
}

double PrinterCanvas::fromPx(double p) const {
  return fromPixels(p, unitsPerInch(unit()), printer_.resolution());
}

QFont PrinterCanvas::currentFont() const {
  QFont f;
  if (!fontName().empty()) f.setFamilies({qs(fontName())});
  f.setPointSizeF(fontSize() > 0 ? fontSize() : 8.25);
  f.setBold(fontBold());
  // Shaped runs of the CJK faces lose their digits in the PDF's text layer,
  // so the sheet's values could not be searched or copied.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

QPen PrinterCanvas::pen() const {
  QPen p(Qt::black);
  p.setWidth(drawWidth() < 1 ? 1 : drawWidth());
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

void PrinterCanvas::applyLayout() {
  printer_.setFullPage(true);
  if (!printer_.setPageLayout(layout_)) {
    // A printer that refuses zero margins still takes the paper and the turn.
    printer_.setPageSize(layout_.pageSize());
    printer_.setPageOrientation(layout_.orientation());
  }
}

void PrinterCanvas::beginPage() {
  if (pageOpen_) return;
  applyLayout();
  if (!painter_.isActive()) {
    // Pens are given in printer pixels: a PDF file gets the pixels of an
    // office printer (600 dpi), where the sheet's 6-pixel lines are 0.25 mm.
    if (printer_.outputFormat() == QPrinter::PdfFormat) printer_.setResolution(kPdfResolution);
    if (!painter_.begin(&printer_))
      throw CanvasError(
          "打印机无法使用：不能开始打印（打印机未连接或拒绝了作业）。"
          "请在“打印机设置”中选择打印机，或选择打印到 PDF 文件。");
  } else if (!printer_.newPage()) {
    throw CanvasError("打印机无法使用：不能开始新的一页。");
  }
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.setRenderHint(QPainter::Antialiasing, true);
  pageOpen_ = true;
  ++pagesStarted_;
}

void PrinterCanvas::cls() {
  currentX = 0;
  currentY = 0;
}

void PrinterCanvas::line(double x1, double y1, double x2, double y2) {
  beginPage();
  painter_.setPen(pen());
  painter_.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
}

void PrinterCanvas::box(double x1, double y1, double x2, double y2) {
  beginPage();
  painter_.setPen(pen());
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(QRectF(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2))).normalized());
}

void PrinterCanvas::drawText(double x, double y, const std::string& utf8) {
  beginPage();
  const QFont f = currentFont();
  painter_.setFont(f);
  painter_.setPen(Qt::black);
  painter_.drawText(QPointF(px(x), px(y) + textCell(f, &printer_).ascent), qs(utf8));
}

double PrinterCanvas::textWidth(const std::string& utf8) {
  return fromPx(QFontMetricsF(currentFont(), &printer_).horizontalAdvance(qs(utf8)));
}

double PrinterCanvas::textHeight() {
  return fromPx(textCell(currentFont(), &printer_).height);
}

double PrinterCanvas::averageCharWidth() {
  const QFont f = currentFont();
  const double em = f.pointSizeF() * printer_.resolution() / 72.0;
  return fromPx(averageColumnWidth(QFontMetricsF(f, &printer_), em));
}

void PrinterCanvas::setPaper(Paper paper, Orientation orientation) {
  layout_ = layoutFor(paper, orientation);
}

void PrinterCanvas::endPage() {
  if (!pageOpen_) return;
  pageOpen_ = false;
  if (printer_.outputFormat() == QPrinter::NativeFormat) painter_.end();
}

void PrinterCanvas::endDoc() {
  pageOpen_ = false;
  if (painter_.isActive()) painter_.end();
}

}  // namespace kv::qtui
