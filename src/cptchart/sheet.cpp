/*
 * Prints the results sheet on a printer canvas, either on an A4 page or on one half of an A3 page.
 * SheetCount is the state that ties the sheets together: its parity tells which half comes next
 * and whether an A3 page is still open. Print_Sheet counts first and then places and draws the
 * sheet, Print_And_Send adds the commit and undoes the count on failure, and Finish_Open_Page
 * brings the count back to even.
 */
#include "cptchart/sheet.h"

#include "cptchart/drawing.h"

namespace kv::cptchart {

using drawing::joined;
using drawing::printCentred;

namespace {

constexpr double kTop = 47, kBottom = 267, kWidth = 170;
constexpr double kDepthScale = 1.2;  // a metre of depth is 15 / 1.2 mm
// Depth 0 on the page, shared by the plot and the layer lines so that both use one depth scale.
constexpr double kPlotTop = 72;

bool odd(std::int16_t c) {
  return (c & 1) != 0;
}

// The counter is 16-bit; past 32767 it wraps, which keeps its parity turning.
void countSheet(cpt::CptState& s) {
  s.SheetCount = static_cast<std::int16_t>(s.SheetCount + 1);
}

// Each side of the frame is three lines 0.2 mm apart, the middle one on the edge.
void heavyFrame(Canvas& c, double x0) {
  const double l = x0, r = x0 + kWidth, t = kTop, b = kBottom;
  // Each offset o makes one closed rectangle across the four loops, 0.2 mm outside the edge for
  // -0.2 and 0.2 mm inside for 0.2, so the corners meet.
  for (double o : {-0.2, 0.0, 0.2}) c.line(l + o, t + o, r - o, t + o);
  for (double o : {-0.2, 0.0, 0.2}) c.line(l + o, t + o, l + o, b - o);
  for (double o : {-0.2, 0.0, 0.2}) c.line(l + o, b - o, r - o, b - o);
  for (double o : {-0.2, 0.0, 0.2}) c.line(r - o, t + o, r - o, b - o);
}

}  // namespace

void Print_Ps_Plot(const cpt::CptState& s, Canvas& c, double x0) {
  constexpr double k = kDepthScale;
  const double X = x0 + 105, Y = kPlotTop, xr = x0 + kWidth;
  const bool annotate = s.SheetModeFlag.str() == "Y";

  c.setFontSize(6);
  c.line(X, Y, xr, Y);
  c.line(xr - 3, Y - 0.3, xr, Y);
  c.line(xr - 3, Y + 0.3, xr, Y);
  c.line(xr - 3, Y - 0.3, xr - 3, Y + 0.3);
  for (int t = 1; t <= 8; ++t) {
    // Ticks are 7.5 mm apart, the width of 100 units of reading in the curve's x below.
    const double x = X + 7.5 * t;
    c.line(x, Y, x, Y + 1);
    c.printAt(x, Y - 3, Value(t));
  }
  c.printAt(X - 1, Y - 3, Value("0(MPa)"));
  c.printAt(X - 4, Y, Value("(M)"));

  // Whole metres below the hole, or 15.6 m, which ends on the frame's bottom.
  double n = Int(s.HoleDepth.num()) + 2;
  // A 9.4 m hole gives 11. From 14 m on the sum is at least 16 and becomes 15.6, which is 195 mm
  // of axis from 72 down to 267.
  if (n > 15) n = 15.6;
  c.line(X, Y, X, Y + 15 * n / k);
  for (int m = 1; m <= Int(n); ++m) {
    const double y = Y + 15 * m / k;
    // A whole n ends at the arrow tip and gets no tick there. With n = 15.6 the loop stops at 15,
    // which lies above the tip and keeps its tick.
    if (m != n) c.line(X, y, X + 1, y);
    c.printAt(m >= 10 ? X - 4.5 : X - 3.5, y - 1 / k, Value(m));
  }
  const double yb = Y + 15 * n / k, ya = yb - 3 / k;
  for (double dx : {-0.3, 0.3, -0.15, 0.15}) c.line(X + dx, ya, X, yb);
  c.line(X - 0.3, ya, X + 0.3, ya);

  if (annotate) {
    c.printAt(X + 22.5, Y + 1 / k, s.SheetNote[1]);
    c.printAt(X + 22.5, Y + 4 / k, s.SheetNote[2]);
  }

  // The curve is drawn twice, 0.15 mm apart, to print heavier; its running
  // point steps down 1.5 / k from the origin for each reading.
  auto x = [&](double r) { return X + 15 * r / 200; };
  // The running depth is right only because forEachSegment starts at 1 and skips no index; after i
  // readings it stands at Y + 1.25 * i.
  double y1 = Y;
  drawing::forEachSegment(s, [&](int i, double ra, double rb) {
    const double y0 = y1;
    y1 = y0 + 1.5 / k;
    c.line(x(ra), y0, x(rb), y1);
    c.line(x(ra) + 0.15, y0, x(rb) + 0.15, y1);
    // The i % 2 term puts an odd reading and the next even one on the same row, in two columns: i
    // = 1 and 2 both print at Y + 1 / k.
    if (annotate)
      c.printAt(i % 2 == 1 ? X + 45 : X + 55, y1 + (i % 2) * 1.5 / k - 2 / k,
                Value(Format(rb / 10, "##0.0")));
  });

  const double yBottom = Y + 15 * s.HoleDepth.num() / k;
  c.line(X, yBottom, xr, yBottom);

  c.setFontSize(8);
  const int last = drawing::curveEnd(s);
  const double yl = Y + 1.5 * last / k + 1 / k;
  c.printAt(X + 15, yl, Value(last / 10.0));
  if (!annotate) c.printAt(xr - 15, yl, Value(drawing::reading(s, last) / 10));
}

void Print_Sheet(cpt::CptState& s, Canvas& c, bool paperA3) {
  // Paper is chosen only when a page begins. On A3 an odd count means the left half is already
  // drawn, and the right half must go on that same page.
  if (!paperA3)
    c.setPaper(Paper::A4, Orientation::Portrait);
  else if (!odd(s.SheetCount))
    c.setPaper(Paper::A3, Orientation::Landscape);
  c.setFontName("宋体");
  c.setDrawWidth(6);
  c.setFontTransparent(true);
  c.setUnit(Unit::Millimetres);
  // Counting comes before x0 and the endPage test, which both read the new value. On A3 a count of
  // 0 becomes 1 and prints at the left, leaving the page open; 1 becomes 2, prints at 20 + 210 =
  // 230 and ends the page.
  countSheet(s);
  const double x0 = paperA3 && !odd(s.SheetCount) ? 230 : 20;

  c.setFontSize(10);
  printCentred(c, x0, kWidth, 47 - 32 / 1.2, s.SheetTitle1);
  c.setFontSize(24);
  printCentred(c, x0, kWidth, 47 - 25 / 1.2, s.SheetTitle2);

  heavyFrame(c, x0);
  c.line(x0, 67, x0 + kWidth, 67);
  // Each left edge is the one before plus its width, as in 12 + 29 = 41, and the last column ends
  // at 170, kWidth. A change in one array needs the same change in the other.
  static constexpr double lefts[] = {0, 12, 41, 66, 87, 100};
  static constexpr double widths[] = {12, 29, 25, 21, 13, 70};
  for (int col = 1; col <= 5; ++col) c.line(x0 + lefts[col], kTop, x0 + lefts[col], kBottom);

  c.setFontSize(10);
  static constexpr double headingY[] = {49, 55.5, 61};
  for (int col = 0; col < 6; ++col) {
    // Columns and heading lines count from 1 in the state, from 0 here.
    const auto& head = s.columnHead(col + 1);
    for (int line = 0; line < 3; ++line)
      printCentred(c, x0 + lefts[col], widths[col], headingY[line], head[line + 1]);
  }

  c.printAt(x0 + 1, 269, Value(joined(s.SheetLabelCompiledBy, s.CompiledBy)));
  c.printAt(x0 + 101, 269, Value(joined(s.SheetLabelCheckedBy, s.CheckedBy)));

  c.printAt(x0 + 1, 37, Value(joined(s.SheetLabelHoleNo, s.HoleNo)));
  c.printAt(x0 + 1, 42, Value(joined(s.SheetLabelElevation, s.HoleElevation)));
  c.printAt(x0 + 67, 37, Value(joined(s.SheetLabelLocation, s.HoleLocation)));
  c.printAt(x0 + 67, 42, Value(joined(s.SheetLabelDepth, Format(s.HoleDepth, "#0.0"))));
  c.printAt(x0 + 121, 37, Value(joined(s.SheetLabelDate, s.HoleDate)));
  c.printAt(x0 + 121, 42, Value(joined(s.SheetLabelProbeFactor, Format(s.ProbeFactor, "#0.000"))));

  Print_Ps_Plot(s, c, x0);

  c.setFontSize(8);
  drawing::LayerColumns cols;
  cols.lineLeft = x0 + 12;
  cols.lineRight = x0 + 100;
  for (int i = 0; i < 4; ++i) {
    // The shift by one skips the first column; the row's four values fill the columns from 12 to
    // 100.
    cols.left[i] = x0 + lefts[i + 1];
    cols.width[i] = widths[i + 1];
  }
  const double holeDepth = s.HoleDepth.num();
  const int layers = drawing::layerCount(s);
  for (int l = 1; l <= layers; ++l) {
    const double depth = s.LayerDepth.at(l).num();
    const double yL = kPlotTop + 15 * depth / kDepthScale;
    // The first layer reads LayerDepth index 0, so that entry has to hold the depth where the
    // layer starts.
    const double t = depth - s.LayerDepth.at(l - 1).num();
    // A band thick enough carries its values above its line, others below.
    const double d = (t - 0.2 > 0.09 && depth < holeDepth) ? 2.95 : -0.1;
    drawing::drawLayerRow(c, s, l, cols, yL, yL - d);
  }

  if (!(paperA3 && odd(s.SheetCount))) c.endPage();
}

void Print_And_Send(cpt::CptState& s, Canvas& c, bool paperA3) {
  const std::int16_t count = s.SheetCount;
  try {
    Print_Sheet(s, c, paperA3);
    c.commit();
  } catch (...) {
    // Restoring the count restores its parity, so a second try picks the same half. LayerPs values
    // already capped stay capped.
    s.SheetCount = count;
    c.discard();
    throw;
  }
}

void Finish_Open_Page(cpt::CptState& s, Canvas& c, bool paperA3) {
  if (!odd(s.SheetCount)) return;
  // An A4 sheet has ended its own page, so there only the count moves on, for example from 3 to 4.
  // A second call finds an even count and does nothing.
  if (paperA3) c.endPage();
  countSheet(s);
}

}  // namespace kv::cptchart
