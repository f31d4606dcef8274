/*
 * Holds what the screen chart and the printed sheet draw alike: label texts, centring, the range
 * of usable readings and the layer rows. A layer row passes through limitLayerPs before its texts
 * are made, so drawing it also changes the state.
 */
#include "cptchart/drawing.h"

#include <algorithm>

#include "cpt/basic.h"
#include "cpt/layer_tenths.h"

namespace kv::cptchart::drawing {

std::string joined(const Value& label, const Value& value) {
  return generalForm(label) + generalForm(value);
}

void printCentred(Canvas& c, double left, double width, double y, const Value& v) {
  if (printedForm(v).empty()) return;
  // A text 9 wide in a column from 20 to 45 starts at 20 + 8 = 28; one wider than its column
  // sticks out equally on both sides.
  c.printAt(left + (width - c.textWidth(generalForm(v))) / 2, y, v);
}

int curveEnd(const cpt::CptState& s) {
  const double n = Int(10 * s.HoleDepth.num());
  // Clamping comes before the cast because a double beyond int's range must not be converted. A
  // depth of 14.6 gives 146 and then 140; a negative one gives 0.
  return static_cast<int>(std::clamp(n, 0.0, static_cast<double>(cpt::kMaxTenths)));
}

double reading(const cpt::CptState& s, int i) {
  return s.PsSeries.at(i).num();
}

int layerCount(const cpt::CptState& s) {
  return cpt::wholeLayerCount(s.LayerCount);
}

void limitLayerPs(cpt::CptState& s, int layer) {
  Value& ps = s.LayerPs.at(layer);
  // A value of 60 or less is left untouched, so repeated calls change nothing more.
  if (ps.num() > 60) ps = Value(60);
}

std::array<std::string, 4> layerTexts(cpt::CptState& s, int layer) {
  // The cap has to come first, since the mean's text and the table lookup both use the stored
  // value: 75 becomes 60 and prints as 6.0.
  limitLayerPs(s, layer);
  const double p = s.LayerPs.at(layer).num();
  std::array<std::string, 4> t;
  t[0] = Format(p / 10, "0.0");
  const cpt::TableEntries e = cpt::tableEntries(s, p);
  if (!e.bearing.isEmpty()) t[1] = Format(e.bearing, "0.00");
  if (!e.modulus.isEmpty()) t[2] = Format(e.modulus, "##.0");
  t[3] = Format(s.LayerDepth.at(layer), "#0.0");
  return t;
}

void drawLayerRow(Canvas& c, cpt::CptState& s, int layer, const LayerColumns& cols, double yLine,
                  double yText) {
  c.line(cols.lineLeft, yLine, cols.lineRight, yLine);
  const auto texts = layerTexts(s, layer);
  for (std::size_t col = 0; col < texts.size(); ++col)
    printCentred(c, cols.left[col], cols.width[col], yText, Value(texts[col]));
}

}  // namespace kv::cptchart::drawing
