/*
 * Places print-style items on any canvas and passes one canvas's drawing on to another.
 * Canvas::print keeps the current position and hands each text to the surface's drawText;
 * PassOnCanvas records settings for its own getters and repeats them on the target, whose font
 * also answers the text metrics.
 */
#include "form/canvas.h"

#include <algorithm>

#include <cmath>

namespace kv {

double Canvas::print(const std::vector<PrintItem>& items) {
  double right = currentX;
  for (const PrintItem& item : items) {
    const std::string text = printedForm(item.value);
    if (!text.empty()) {
      drawText(currentX, currentY, text);
      currentX += textWidth(text);
      right = std::max(right, currentX);
    }
    if (item.sep == ',') {
      const double zone = 14 * averageCharWidth();
      // With zones of 28, position 30 moves to 56, and 28 itself also moves to 56. The 1e-9 makes
      // a position that rounding left just under a boundary count as on it.
      if (zone > 0) currentX = (std::floor(currentX / zone + 1e-9) + 1) * zone;
    }
  }
  // A trailing separator keeps the position on this line for the next call.
  if (items.empty() || items.back().sep == 0) {
    currentX = 0;
    currentY += textHeight();
  }
  return right;
}

void Canvas::printAt(double x, double y, const Value& v) {
  currentX = x;
  currentY = y;
  print({{v, 0}});
}

PassOnCanvas::PassOnCanvas(Canvas& out) : out_(out) {
  // The unit is copied but never passed on to the target, so both canvases must use the same one.
  setUnit(out.unit());
  setFontName(out.fontName());
  setFontSize(out.fontSize());
  setFontBold(out.fontBold());
  setDrawWidth(out.drawWidth());
}

void PassOnCanvas::setFontName(const std::string& face) {
  Canvas::setFontName(face);
  out_.setFontName(face);
}

void PassOnCanvas::setFontSize(double points) {
  Canvas::setFontSize(points);
  out_.setFontSize(points);
}

void PassOnCanvas::setFontBold(bool b) {
  Canvas::setFontBold(b);
  out_.setFontBold(b);
}

void PassOnCanvas::setDrawWidth(int pixels) {
  Canvas::setDrawWidth(pixels);
  out_.setDrawWidth(pixels);
}

void PassOnCanvas::line(double x1, double y1, double x2, double y2) {
  // The dash setting is not virtual, so it travels with each line; the target is left solid
  // afterwards.
  out_.setDashed(dashed());
  out_.line(x1, y1, x2, y2);
  out_.setDashed(false);
}

void PassOnCanvas::box(double x1, double y1, double x2, double y2) {
  out_.setDashed(dashed());
  out_.box(x1, y1, x2, y2);
  out_.setDashed(false);
}

void PassOnCanvas::drawText(double x, double y, const std::string& utf8) {
  out_.printAt(x, y, Value(utf8));
}

}  // namespace kv
