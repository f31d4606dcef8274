// Checks on what a RecordingCanvas recorded, to 1e-6 of its unit, and the
// canvas's documented metrics: a GBK column is half an em wide, an em being
// the font size in points as millimetres.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace kv::testing {

constexpr double kTol = 1e-6;

inline double em(double points) {
  return points * 25.4 / 72.0;
}
// Width of a text of `columns` GBK columns at `points`.
inline double widthOf(int columns, double points) {
  return columns * em(points) / 2;
}

inline bool near(double a, double b) {
  return std::fabs(a - b) < kTol;
}

inline bool sameLine(const CanvasOp& op, double x1, double y1, double x2, double y2) {
  return op.type == CanvasOp::Type::Line && near(op.x1, x1) && near(op.y1, y1) && near(op.x2, x2) &&
         near(op.y2, y2);
}

inline ::testing::AssertionResult hasLine(const RecordingCanvas& c, double x1, double y1, double x2,
                                          double y2) {
  for (const auto& op : c.ops)
    if (sameLine(op, x1, y1, x2, y2)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no line (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
}

// The text op `text` at (x, y), or nullptr.
inline const CanvasOp* textAt(const RecordingCanvas& c, const std::string& text, double x,
                              double y) {
  for (const auto& op : c.ops)
    if (op.type == CanvasOp::Type::Text && op.text == text && near(op.x1, x) && near(op.y1, y))
      return &op;
  return nullptr;
}

inline ::testing::AssertionResult hasText(const RecordingCanvas& c, const std::string& text,
                                          double x, double y) {
  if (textAt(c, text, x, y)) return ::testing::AssertionSuccess();
  std::ostringstream seen;
  for (const auto& op : c.ops)
    if (op.type == CanvasOp::Type::Text && op.text == text)
      seen << " (" << op.x1 << ", " << op.y1 << ")";
  return ::testing::AssertionFailure()
         << "no \"" << text << "\" at (" << x << ", " << y << "); drawn at:" << seen.str();
}

// A text expected at (x, y) in a font of `points`.
struct Placed {
  const char* text;
  double x, y, points;
};

template <std::size_t N>
void expectPlaced(const RecordingCanvas& c, const Placed (&expected)[N]) {
  for (const Placed& p : expected) {
    const CanvasOp* op = textAt(c, p.text, p.x, p.y);
    EXPECT_TRUE(hasText(c, p.text, p.x, p.y));
    if (op) {
      EXPECT_NEAR(op->fontSize, p.points, kTol) << p.text;
    }
  }
}

// Lines whose vertical extent is `dy` (to 1e-9), such as the curve's segments.
inline std::vector<CanvasOp> linesWithDy(const RecordingCanvas& c, double dy) {
  std::vector<CanvasOp> out;
  for (const auto& op : c.ops)
    if (op.type == CanvasOp::Type::Line && std::fabs((op.y2 - op.y1) - dy) < 1e-9)
      out.push_back(op);
  return out;
}

}  // namespace kv::testing
