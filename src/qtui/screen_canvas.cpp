#include "qtui/screen_canvas.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "qtui/fonts.h"
#include "qtui/qt_text.h"
#include "qtui/units.h"

namespace kv::qtui {

ScreenCanvas::ScreenCanvas(CanvasUnit unit, QWidget* parent) : QWidget(parent) {
  setUnit(unit);
  setAutoFillBackground(true);
}

double ScreenCanvas::toPixelsX(double v) const {
  return toPixels(v, unitsPerInch(unit()), logicalDpiX());
}
double ScreenCanvas::toPixelsY(double v) const {
  return toPixels(v, unitsPerInch(unit()), logicalDpiY());
}
double ScreenCanvas::fromPixelsX(double px) const {
  return fromPixels(px, unitsPerInch(unit()), logicalDpiX());
}
double ScreenCanvas::fromPixelsY(double px) const {
  return fromPixels(px, unitsPerInch(unit()), logicalDpiY());
}

QFont ScreenCanvas::currentFont() const {
  QFont f = font();
  if (!fontName().empty()) f.setFamilies({qs(fontName())});
  if (fontSize() > 0) f.setPointSizeF(screenPointSize(fontSize()));
  f.setBold(fontBold());
  return f;
}

double screenPointSize(double points) {
  // The window's designed face has no size below 8 points, so a smaller
  // request (the chart's 5/3-point headings) comes out at its smallest size,
  // which still fits the headings' 3.4 mm line spacing.
  return points < 5 ? 8 : points;
}

void ScreenCanvas::cls() {
  items_.clear();
  currentX = 0;
  currentY = 0;
  update();
}

void ScreenCanvas::line(double x1, double y1, double x2, double y2) {
  items_.push_back({Item::Type::Line, x1, y1, x2, y2, drawWidth(), {}, {}});
  update();
}

void ScreenCanvas::box(double x1, double y1, double x2, double y2) {
  items_.push_back({Item::Type::Box, x1, y1, x2, y2, drawWidth(), {}, {}});
  update();
}

void ScreenCanvas::drawText(double x, double y, const std::string& utf8) {
  items_.push_back({Item::Type::Text, x, y, x, y, drawWidth(), qs(utf8), currentFont()});
  update();
}

double ScreenCanvas::textWidth(const std::string& utf8) {
  return fromPixelsX(QFontMetricsF(currentFont(), this).horizontalAdvance(qs(utf8)));
}

double ScreenCanvas::textHeight() {
  return fromPixelsY(textCell(currentFont(), this).height);
}

double ScreenCanvas::averageCharWidth() {
  const QFont f = currentFont();
  const double em = f.pointSizeF() * logicalDpiY() / 72.0;
  return fromPixelsX(averageColumnWidth(QFontMetricsF(f, this), em));
}

void ScreenCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (const Item& it : items_) {
    if (it.type == Item::Type::Text) {
      p.setFont(it.font);
      p.setPen(Qt::black);
      const TextCell cell = textCell(it.font, this);
      p.drawText(QPointF(toPixelsX(it.x1), toPixelsY(it.y1) + cell.ascent), it.text);
      continue;
    }
    QPen pen(Qt::black);
    pen.setWidth(it.pen < 1 ? 1 : it.pen);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF a(toPixelsX(it.x1), toPixelsY(it.y1));
    const QPointF b(toPixelsX(it.x2), toPixelsY(it.y2));
    if (it.type == Item::Type::Line)
      p.drawLine(a, b);
    else
      p.drawRect(QRectF(a, b).normalized());
  }
}

}  // namespace kv::qtui
