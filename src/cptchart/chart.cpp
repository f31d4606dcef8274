/*
 * Draws the CPT results chart on a canvas, and the Ps-H curve alone as a preview. Draw_Chart lays
 * down titles, frame and headings, then the plot, then the layer rows, with positions in
 * millimetres divided by a fixed factor; the preview takes its factor from the user. Both pass
 * origin and size to Draw_Ps_Plot, which sets neither unit nor font and so relies on what its
 * caller left on the canvas. Drawing the layer rows caps LayerPs in the state, and Limit_Chart_Ps
 * makes the same change without a canvas.
 */
#include "cptchart/chart.h"

#include <algorithm>
#include <cmath>

#include "cptchart/drawing.h"

namespace kv::cptchart {

using drawing::printCentred;

namespace {

// The screen chart's scale: every millimetre of its layout divided by it.
constexpr double kChartScale = 1.5;

// The line under a layer of the screen chart.
double chartLayerLineY(const cpt::CptState& s, int layer) {
  // Depth 0 lies at 25 / k, the origin Draw_Chart passes as oy, and a metre takes 15 / k as in
  // Draw_Ps_Plot. These have to change together, or the layer lines no longer meet the curve's
  // depths. A LayerDepth of 4 gives (25 + 60) / 1.5 = 56.67 mm.
  constexpr double k = kChartScale;
  return 25 / k + 15 * s.LayerDepth.at(layer).num() / k;
}

}  // namespace

void Draw_Ps_Plot(const cpt::CptState& s, Canvas& c, const PlotParams& p) {
  const double k = p.k, ox = p.ox, oy = p.oy, xr = p.xr;

  // Ps axis with its arrow head; ticks every 2 on the axis, labelled 2 to 8.
  c.line(ox, oy, xr, oy);
  c.line(xr - 3 / k, oy - 0.3 / k, xr, oy);
  c.line(xr - 3 / k, oy + 0.3 / k, xr, oy);
  for (int t = 1; t <= 4; ++t) {
    const double x = ox + 15 * t / k;
    c.line(x, oy, x, oy + 1 / k);
    c.printAt(x - 1 / k, oy - 3 / k, Value(2 * t));
  }
  c.printAt(ox, oy - 3 / k, Value("0  (MPa)"));
  c.printAt(ox - 4 / k, oy, Value("(M)"));

  // Depth axis in whole metres, never longer than 13 m.
  const double n = std::min(Int(s.HoleDepth.num()) + 2, 13.0);
  // A hole of 9.4 m gives n = 9 + 2 = 11. At the limit of 13 the results chart's axis ends at (25
  // + 195) / k = 220 / k, on the bottom edge of its frame.
  c.line(ox, oy, ox, oy + 15 * n / k);
  for (int m = 1; m <= n; ++m) {
    const double y = oy + 15 * m / k;
    // The last metre gets its number but no tick, because the arrow tip stands there.
    if (m < n) c.line(ox, y, ox + p.tickLength, y);
    c.printAt(m > 10 ? ox - 2.5 / k : ox - 3 / k, y - 1 / k, Value(m));
  }
  if (p.minorTicks) {
    for (int j = 1; j <= 10 * n - 1; ++j) {
      // Whole metres already have their tick from the loop above.
      if (j % 10 == 0) continue;
      const double y = oy + 1.5 * j / k;
      c.line(ox, y, ox + 1 / k, y);
    }
  }
  const double yEnd = oy + 15 * n / k;
  c.line(ox - 0.3 / k, yEnd - 3 / k, ox, yEnd);
  c.line(ox + 0.3 / k, yEnd - 3 / k, ox, yEnd);

  // The note's offsets are window millimetres, not divided by k.
  if (p.annotate) {
    c.printAt(ox + 22.5, oy + 1, Value("Ps读数校正值："));
    c.printAt(ox + 22.5, oy + 4, Value("单位：MPa"));
  }

  // A reading of 200 lies 15 / k from the depth axis, level with the first Ps tick.
  auto x = [&](double r) { return ox + 15 * r / (200 * k); };
  drawing::forEachSegment(s, [&](int i, double ra, double rb) {
    const double y = oy + 1.5 * i / k;
    c.line(x(ra), oy + 1.5 * (i - 1) / k, x(rb), y);
    if (!p.annotate) return;
    const Value text(Format(rb / 10, "##0.0"));
    // Readings are only 1.5 / k apart, too close for one column of texts. Each odd reading shares
    // a row with the even one after it: i = 1 and 2 both print at oy, i = 3 and 4 both at oy + 3 /
    // k.
    if (i % 2 == 1)
      c.printAt(ox + 45 / k, y - 1.5 / k, text);
    else
      c.printAt(ox + 55 / k, y - 3 / k, text);
  });

  // The bottom line follows the entered depth itself, while the curve stops at a whole tenth: for
  // 9.57 m the line is at 9.57 and the curve ends at 9.5.
  const double yBottom = oy + 15 * s.HoleDepth.num() / k;
  c.line(ox, yBottom, xr, yBottom);

  const int last = drawing::curveEnd(s);
  const double d = last / 10.0;
  // The depth text goes 1 / k below the curve's end, but 3 / k above it once the curve passes 12.6
  // m, near the bottom of the frame.
  const double yLabel = d > 12.6 ? oy + 1.5 * last / k - 3 / k : oy + 1.5 * last / k + 1 / k;
  c.printAt(ox + 15 / k, yLabel, Value(d));
  // With annotations on, the segment loop has already printed this reading.
  if (!p.annotate) c.printAt(xr - 15 / k, yLabel, Value(drawing::reading(s, last) / 10));
}

void Draw_Chart(cpt::CptState& s, Canvas& c) {
  constexpr double k = kChartScale;
  c.cls();
  c.setUnit(Unit::Millimetres);

  // The organisation line keeps the font size the chart starts with.
  printCentred(c, 10 / k, 170 / k, -32 / k, Value("Velmora"));
  c.setFontSize(24 / k);
  printCentred(c, 10 / k, 170 / k, -25 / k, Value("静力触探综合成果图"));
  c.setFontSize(10 / k / 4);

  c.setDrawWidth(3);
  c.box(10 / k, 0, 180 / k, 220 / k);
  c.setDrawWidth(1);
  c.line(10 / k, 20 / k, 180 / k, 20 / k);
  for (double x : {20.0, 45.0, 70.0, 95.0, 110.0}) c.line(x / k, 0, x / k, 220 / k);

  // Three text lines share the heading band of 20 / k = 13.33 mm; their tops come to 1.33, 5.44
  // and 8.89 mm.
  const double y1 = 2 / k;
  const double y2 = (20 / k - 2) / 3 + 2.5 / k;
  const double y3 = 2 * (20 / k - 2) / 3 + 2 / k;
  c.printAt(11 / k, y1, Value("地层"));
  c.printAt(11 / k, 4 / k + (20 / k) / 2, Value("名称"));
  struct Heading {
    double left, width;
    const char* lines[3];
  };
  static const Heading headings[] = {
      {20, 25, {"比贯入阻力", "平均值", "Ps(MPa)"}},
      {45, 25, {"基本承载力", "(R)", "(MPa)"}},
      {70, 25, {"压缩模量", "", "Es(MPa)"}},
      {95, 15, {"深度", "H", "(M)"}},
      {110, 70, {"比贯入阻力Ps", "与深度H关系曲线图", "Ps-H"}},
  };
  for (const Heading& h : headings) {
    const double ys[3] = {y1, y2, y3};
    for (int i = 0; i < 3; ++i) printCentred(c, h.left / k, h.width / k, ys[i], Value(h.lines[i]));
  }

  c.printAt(11 / k, 222 / k, Value("资料整理人："));
  c.printAt(111 / k, 222 / k, Value("复核人："));

  const double upper = -10 / k, lower = -5 / k;
  c.printAt(11 / k, upper, Value(drawing::joined("工程名称：", s.HoleNo)));
  c.printAt(11 / k, lower, Value(drawing::joined("里程桩号：", s.HoleElevation)));
  c.printAt(71 / k, upper, Value(drawing::joined("位　　置：", s.HoleLocation)));
  c.printAt(71 / k, lower, Value("孔口标高：" + Format(s.HoleDepth, "#0.0") + "(m)"));
  c.printAt(131 / k, upper, Value(drawing::joined("试验日期：", s.HoleDate)));
  c.printAt(131 / k, lower, Value("探头系数：" + Format(s.ProbeFactor, "#0.00")));

  c.setFontSize(6);
  // The depth axis stands 5 / k inside the curve column, which starts at 110 / k, leaving room for
  // the metre numbers on its left.
  Draw_Ps_Plot(s, c,
               {.k = k,
                .ox = 115 / k,
                .oy = 25 / k,
                .xr = 180 / k,
                .tickLength = 1 / k,
                .minorTicks = false,
                .annotate = s.SheetModeFlag.str() == "Y"});

  c.setFontSize(8 / k);
  drawing::LayerColumns cols;
  cols.lineLeft = 20 / k;
  cols.lineRight = 110 / k;
  cols.left = {20 / k, 45 / k, 70 / k, 95 / k};
  cols.width = {25 / k, 25 / k, 25 / k, 15 / k};
  const int layers = drawing::layerCount(s);
  for (int l = 1; l <= layers; ++l) {
    const double y = chartLayerLineY(s, l);
    // The values stand 3 / k above the layer's bottom line, so they read as belonging to the band
    // over it.
    drawing::drawLayerRow(c, s, l, cols, y, y - 3 / k);
  }
}

void Limit_Chart_Ps(cpt::CptState& s) {
  const int layers = drawing::layerCount(s);
  for (int l = 1; l <= layers; ++l) drawing::limitLayerPs(s, l);
}

// The first band starts at the heading rule, 20 / k, and so takes in the 5 / k gap above depth 0.
// Later bands start on the line of the layer before: with LayerDepth 2 and 5, layer 2 runs from
// 36.67 to 66.67 mm.
Band Chart_Layer_Band(const cpt::CptState& s, int layer) {
  constexpr double k = kChartScale;
  return {10 / k, layer == 1 ? 20 / k : chartLayerLineY(s, layer - 1), 180 / k,
          chartLayerLineY(s, layer)};
}

double Draw_Preview(const cpt::CptState& s, Canvas& c, Dialogs& d) {
  c.setFontSize(6);
  c.setUnit(Unit::Millimetres);
  const std::string answer = d.inputBox("请输入显示比例\r\r默认设置为 1.0 ", "显示比例输入框", "1");
  // The scale is a divisor, so a larger answer draws a smaller curve: 2 gives 7.5 mm for a metre
  // of depth.
  double k = Val(Trim(answer));
  // Every position is divided by k: an answer that reads as 0 takes the
  // default the prompt names.
  if (k == 0 || !std::isfinite(k)) k = 1.0;
  Draw_Preview_Plot(s, c, k);
  return k;
}

void Draw_Preview_Plot(const cpt::CptState& s, Canvas& c, double k) {
  // PreviewScale and Draw_Ps_Plot each hold the 15 / k metre. They must agree for
  // PreviewScale::depth to turn a position on the preview back into the depth drawn there.
  const PreviewScale p{k};
  Draw_Ps_Plot(s, c,
               {.k = k,
                .ox = p.left(),
                .oy = p.y(0),
                .xr = p.right(),
                .tickLength = 2 / k,
                .minorTicks = true,
                .annotate = false});
}

}  // namespace kv::cptchart
