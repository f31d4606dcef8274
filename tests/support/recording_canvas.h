// A Canvas that keeps every operation with its numbers, for tests. Its font
// metrics are fixed: one GBK column (a double-byte character is two) is half
// an em wide, a text line is one em high, where an em is the font size in
// points (1/72 inch) converted to the canvas unit.
#pragma once

#include <string>
#include <vector>

#include "form/canvas.h"

namespace kv {

struct CanvasOp {
  enum class Type { Cls, Line, Box, Text, Paper, EndPage, EndDoc, ToolTip };
  Type type;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text: (x1, y1) is its top-left corner
  std::string text;                       // Text, ToolTip (its rectangle in x1..y2)
  std::string fontName;                   // font in force (Text, Line, Box)
  double fontSize = 0;
  bool fontBold = false;
  int drawWidth = 0;        // pen in force (Line, Box)
  bool dashed = false;      // Line, Box
  Paper paper = Paper::A4;  // Paper
  Orientation orientation = Orientation::Portrait;
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(Unit unit = Unit::Millimetres, double fontSize = 8.25);

  void cls() override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override;
  double textHeight() override;
  double averageCharWidth() override;
  void setPaper(Paper p, Orientation o) override;
  void endPage() override;
  void endDoc() override;
  void toolTip(double x1, double y1, double x2, double y2, const std::string& utf8) override;

  std::vector<CanvasOp> ops;
  // Only the operations of one type, in order.
  std::vector<CanvasOp> ofType(CanvasOp::Type t) const;
  // The texts drawn, in order.
  std::vector<CanvasOp> texts() const { return ofType(CanvasOp::Type::Text); }
  // The first text op equal to `text`; throws std::out_of_range when none.
  const CanvasOp& findText(const std::string& text) const;

 protected:
  void drawText(double x, double y, const std::string& utf8) override;

 private:
  CanvasOp base(CanvasOp::Type t) const;
  double em() const;
};

}  // namespace kv
