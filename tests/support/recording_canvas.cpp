/*
 * Each drawing call appends one CanvasOp to ops: base() stamps it with the inherited font and pen
 * state as it stands at that moment, and the call adds its own coordinates, text or paper.
 * Changing the font or pen later therefore does not alter what is already recorded. The metric
 * methods record nothing and all derive from em(), so no real font is consulted.
 */
#include "support/recording_canvas.h"

#include <stdexcept>

#include "textio/gbk.h"

namespace kv {

RecordingCanvas::RecordingCanvas(Unit unit, double fontSize) {
  unit_ = unit;
  fontSize_ = fontSize;
}

// 8.25 points give 165 twips, or about 2.91 mm; any unit other than Twips is treated as
// millimetres.
double RecordingCanvas::em() const {
  return unit_ == Unit::Twips ? fontSize_ * 20.0 : fontSize_ * 25.4 / 72.0;
}

CanvasOp RecordingCanvas::base(CanvasOp::Type t) const {
  CanvasOp op{t};
  op.fontName = fontName_;
  op.fontSize = fontSize_;
  op.fontBold = fontBold_;
  op.drawWidth = drawWidth_;
  op.dashed = dashed_;
  return op;
}

void RecordingCanvas::cls() {
  ops.push_back(base(CanvasOp::Type::Cls));
  currentX = currentY = 0;
}

void RecordingCanvas::line(double x1, double y1, double x2, double y2) {
  CanvasOp op = base(CanvasOp::Type::Line);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  ops.push_back(op);
}

void RecordingCanvas::box(double x1, double y1, double x2, double y2) {
  CanvasOp op = base(CanvasOp::Type::Box);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  ops.push_back(op);
}

void RecordingCanvas::toolTip(double x1, double y1, double x2, double y2, const std::string& utf8) {
  CanvasOp op = base(CanvasOp::Type::ToolTip);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  op.text = utf8;
  ops.push_back(op);
}

void RecordingCanvas::drawText(double x, double y, const std::string& utf8) {
  CanvasOp op = base(CanvasOp::Type::Text);
  op.x1 = x, op.y1 = y;
  op.text = utf8;
  ops.push_back(op);
}

double RecordingCanvas::textWidth(const std::string& utf8) {
  // The GBK byte count is the column count: "孔A" has 3 bytes, so it is 1.5 em wide.
  return static_cast<double>(utf8ToGbk(utf8).size()) * em() / 2;
}

double RecordingCanvas::textHeight() {
  return em();
}

double RecordingCanvas::averageCharWidth() {
  return em() / 2;
}

void RecordingCanvas::setPaper(Paper p, Orientation o) {
  CanvasOp op = base(CanvasOp::Type::Paper);
  op.paper = p;
  op.orientation = o;
  ops.push_back(op);
}

void RecordingCanvas::endPage() {
  ops.push_back(base(CanvasOp::Type::EndPage));
}

void RecordingCanvas::endDoc() {
  ops.push_back(base(CanvasOp::Type::EndDoc));
}

std::vector<CanvasOp> RecordingCanvas::ofType(CanvasOp::Type t) const {
  std::vector<CanvasOp> out;
  for (const auto& op : ops)
    if (op.type == t) out.push_back(op);
  return out;
}

// The reference points into ops, so a later drawing call may reallocate the vector and leave it
// dangling; copy the op to keep it. Tooltips with the same text are passed over.
const CanvasOp& RecordingCanvas::findText(const std::string& text) const {
  for (const auto& op : ops)
    if (op.type == CanvasOp::Type::Text && op.text == text) return op;
  throw std::out_of_range("no text drawn: \"" + text + "\"");
}

}  // namespace kv
