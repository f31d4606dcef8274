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
      if (zone > 0) currentX = (std::floor(currentX / zone + 1e-9) + 1) * zone;
    }
  }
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

}  // namespace kv
