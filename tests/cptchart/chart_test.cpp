// The screen results chart.
#include <gtest/gtest.h>

#include "canvas_checks.h"
#include "cptchart/chart.h"
#include "support/sample_hole.h"

namespace kv::cptchart {
namespace {

using namespace kv::testing;
using cpt::CptState;
using cpt::testing::SampleHole;
using cpt::testing::sampleHole;

// Runs Draw_Chart on a sample hole and compares the operations a RecordingCanvas kept with
// positions worked out here. Expected coordinates are written as layout values divided by k, so
// the layout's right edge at 180 is expected at 120 on the canvas. Most tests begin with the hole
// from hole53() and change the fields they need before drawing. Drawing also changes things: it
// limits layer means in the state and leaves its last font size on the canvas, so the order of
// calls matters.
constexpr double k = 1.5;
constexpr double kHeadingPt = 10 / k / 4;  // 5/3 points
constexpr double kLayerPt = 8 / k;         // 16/3 points

// One layer down to 5.3 m with a mean of 10. The two names are empty, so the footer labels end at
// their colon.
CptState hole53() {
  SampleHole sample;
  sample.holeNo = "JT-1";
  sample.elevation = "K1+200";
  sample.location = "河岸";
  sample.date = "2026-12-01";
  sample.compiledBy = sample.checkedBy = Value();
  // Reading 53, at the bottom of the hole, is 153 and appears as the label 15.3 in the plot test.
  sample.reading = [](int i) { return 100.0 + i; };
  sample.layers = {{5.3, 10}};
  return sampleHole(sample);
}

// x of a text of `columns` GBK columns centred in a column of the layout.
double centred(double left, double width, int columns, double points) {
  // For 7 columns at 5/3 points in the column at 20, 25 wide: the text is 2.058 wide, so x =
  // 13.333 + (16.667 - 2.058) / 2 = 20.638.
  return left / k + (width / k - widthOf(columns, points)) / 2;
}

TEST(Chart, ClearsThenDrawsTableRules) {
  CptState s = hole53();
  RecordingCanvas c;
  // The window's own font: the chart sets sizes only.
  c.setFontName("MS Sans Serif");
  c.setFontBold(true);
  Draw_Chart(s, c);
  ASSERT_FALSE(c.ops.empty());
  // Clearing has to come first, or it would wipe out what was already drawn.
  EXPECT_EQ(c.ops.front().type, CanvasOp::Type::Cls);
  for (const auto& op : c.texts()) {
    EXPECT_EQ(op.fontName, "MS Sans Serif") << op.text;
    EXPECT_TRUE(op.fontBold) << op.text;
  }

  const auto boxes = c.ofType(CanvasOp::Type::Box);
  ASSERT_EQ(boxes.size(), 1u);
  // The frame is 10 to 180 across and 0 to 220 down, divided by 1.5.
  EXPECT_NEAR(boxes[0].x1, 6.666667, 1e-6);
  EXPECT_NEAR(boxes[0].y1, 0, kTol);
  EXPECT_NEAR(boxes[0].x2, 120, kTol);
  EXPECT_NEAR(boxes[0].y2, 146.666667, 1e-6);
  EXPECT_EQ(boxes[0].drawWidth, 3);

  EXPECT_TRUE(hasLine(c, 10 / k, 20 / k, 180 / k, 20 / k));
  for (double x : {20.0, 45.0, 70.0, 95.0, 110.0})
    EXPECT_TRUE(hasLine(c, x / k, 0, x / k, 220 / k));
  // The frame's pen width of 3 must not carry over to the rules, nor to whatever is drawn after
  // the chart.
  for (const auto& op : c.ofType(CanvasOp::Type::Line)) EXPECT_EQ(op.drawWidth, 1);
  EXPECT_EQ(c.drawWidth(), 1);
  EXPECT_DOUBLE_EQ(c.fontSize(), 16.0 / 3);
}

TEST(Chart, TitlesAndHeadingsCentredInTheirColumns) {
  CptState s = hole53();
  RecordingCanvas c;  // a window that was just opened: 8.25 points
  Draw_Chart(s, c);
  const double y1 = 1.333333, y2 = 5.444444, y3 = 8.888889;  // the three heading lines
  const double h = kHeadingPt;
  // Columns are counted by hand in GBK, two for a Chinese character and one for a Latin one:
  // "比贯入阻力Ps" is 5 * 2 + 2 = 12. The string's byte length would not do for such texts.
  const Placed expected[] = {
      {"Velmora", centred(10, 170, 7, 8.25), -32 / k, 8.25},
      {"静力触探综合成果图", centred(10, 170, 18, 16), -25 / k, 16},
      {"地层", 11 / k, y1, h},
      {"名称", 11 / k, 4 / k + 10 / k, h},
      {"比贯入阻力", centred(20, 25, 10, h), y1, h},
      {"平均值", centred(20, 25, 6, h), y2, h},
      {"Ps(MPa)", centred(20, 25, 7, h), y3, h},
      {"基本承载力", centred(45, 25, 10, h), y1, h},
      {"(R)", centred(45, 25, 3, h), y2, h},
      {"(MPa)", centred(45, 25, 5, h), y3, h},
      {"压缩模量", centred(70, 25, 8, h), y1, h},
      {"Es(MPa)", centred(70, 25, 7, h), y3, h},
      {"深度", centred(95, 15, 4, h), y1, h},
      {"H", centred(95, 15, 1, h), y2, h},
      {"(M)", centred(95, 15, 3, h), y3, h},
      {"比贯入阻力Ps", centred(110, 70, 12, h), y1, h},
      {"与深度H关系曲线图", centred(110, 70, 17, h), y2, h},
      {"Ps-H", centred(110, 70, 4, h), y3, h},
  };
  expectPlaced(c, expected);
}

TEST(Chart, OrganisationLineKeepsTheSizeInEffect) {
  CptState s = hole53();
  RecordingCanvas c;
  c.setFontSize(6);  // as the preview leaves it
  Draw_Chart(s, c);
  EXPECT_TRUE(hasText(c, "Velmora", centred(10, 170, 7, 6), -32 / k));
  // Emptied so that the search below sees the second chart alone.
  c.ops.clear();
  Draw_Chart(s, c);  // the next chart: 16/3 points, left by this one
  EXPECT_TRUE(hasText(c, "Velmora", centred(10, 170, 7, kLayerPt), -32 / k));
}

TEST(Chart, HeaderFieldsAndFooterLabels) {
  CptState s = hole53();
  RecordingCanvas c;
  Draw_Chart(s, c);
  // Negative y values lie above the frame, whose top is at 0; 222 is just below its bottom edge at
  // 220.
  const Placed expected[] = {
      {"工程名称：JT-1", 11 / k, -10 / k, kHeadingPt},
      {"里程桩号：K1+200", 11 / k, -5 / k, kHeadingPt},
      {"位　　置：河岸", 71 / k, -10 / k, kHeadingPt},
      {"孔口标高：5.3(m)", 71 / k, -5 / k, kHeadingPt},
      {"试验日期：2026-12-01", 131 / k, -10 / k, kHeadingPt},
      {"探头系数：1.00", 131 / k, -5 / k, kHeadingPt},
      {"资料整理人：", 11 / k, 222 / k, kHeadingPt},
      {"复核人：", 111 / k, 222 / k, kHeadingPt},
  };
  expectPlaced(c, expected);
}

TEST(Chart, PlotSitsInTheCurveColumnAtSixPoints) {
  CptState s = hole53();
  RecordingCanvas c;
  Draw_Chart(s, c);
  // The depth axis starts at 25 / 1.5 = 16.667, and this line runs from 115 to 180 in layout
  // units.
  EXPECT_TRUE(hasLine(c, 76.666667, 16.666667, 120, 16.666667));
  const CanvasOp* origin = textAt(c, "0  (MPa)", 115 / k, 25 / k - 3 / k);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->fontSize, 6);
  // Plain mode: the last reading label, no annotations.
  EXPECT_TRUE(hasText(c, " 15.3 ", 180 / k - 15 / k, 25 / k + 1.5 * 53 / k + 1 / k));
  // findText throws when the text is absent, which makes the exception the proof that it was not
  // drawn.
  EXPECT_THROW(c.findText("Ps读数校正值："), std::out_of_range);

  s.SheetModeFlag = "Y";
  RecordingCanvas annotated;
  Draw_Chart(s, annotated);
  EXPECT_TRUE(hasText(annotated, "Ps读数校正值：", 115 / k + 22.5, 25 / k + 1));
}

// One layer's input, its four cells as printed, and the mean left in the state after drawing.
struct LayerCase {
  double depth;
  int ps;
  const char* texts[4];  // mean Ps, bearing capacity, modulus, depth
  int psAfter;
};

TEST(Chart, LayerRowsWithTheirTableValues) {
  const LayerCase cases[] = {
      {1.5, 75, {"6.0", "4.00", "25.0", "1.5"}, 60},  // limited to row 60
      {4.0, 0, {"0.0", "0.00", ".0", "4.0"}, 0},      // row 0 holds 0
      {9.2, 35, {"3.5", "0.15", "4.2", "9.2"}, 35},
      {13.5, 12, {"1.2", "1.10", "3.0", "13.5"}, 12},  // below the frame, drawn all the same
  };
  CptState s = hole53();
  s.HoleDepth = 13.5;
  s.LayerCount = 4;
  for (int l = 1; l <= 4; ++l) {
    // The state counts layers from 1, the case table from 0.
    s.LayerDepth[l] = cases[l - 1].depth;
    s.LayerPs[l] = cases[l - 1].ps;
  }
  // The mean is itself the row number, and the cells show a tenth of the entries: row 35 holds 1.5
  // and 42, printed as 0.15 and 4.2.
  s.BearingTable[35] = 1.5;
  s.ModulusTable[35] = 42;
  s.BearingTable[12] = 11;
  s.ModulusTable[12] = 30;
  s.BearingTable[60] = 40;
  s.ModulusTable[60] = 250;
  // A mean of 75 is limited to 60. If the lookup went one row too far, these values would show up
  // in the cells.
  s.BearingTable[61] = 99;  // never read
  s.ModulusTable[61] = 99;

  RecordingCanvas c;
  Draw_Chart(s, c);
  const double lefts[] = {20, 45, 70, 95}, widths[] = {25, 25, 25, 15};
  for (int l = 1; l <= 4; ++l) {
    const LayerCase& tc = cases[l - 1];
    // One metre is 15 layout units, or 10 on the canvas: the boundary at 1.5 m lies at 16.667 + 15
    // = 31.667.
    const double yL = 25 / k + 15 * tc.depth / k;
    EXPECT_TRUE(hasLine(c, 20 / k, yL, 110 / k, yL)) << "layer " << l;
    for (int col = 0; col < 4; ++col) {
      const std::string text = tc.texts[col];
      // These cells are plain ASCII, so the byte count equals the column count.
      const double x = centred(lefts[col], widths[col], static_cast<int>(text.size()), kLayerPt);
      // An ASSERT, because the next line dereferences the text it finds.
      ASSERT_TRUE(hasText(c, text, x, yL - 3 / k)) << "layer " << l;
      EXPECT_NEAR(textAt(c, text, x, yL - 3 / k)->fontSize, kLayerPt, kTol);
    }
    // Drawing writes the limited mean back, so 75 is 60 afterwards; the others stay as they were.
    EXPECT_EQ(s.LayerPs[l], Value(tc.psAfter)) << "layer " << l;
  }
  // The 13.5 m boundary lies below the frame's bottom edge at 146.666667.
  EXPECT_TRUE(hasLine(c, 20 / k, 151.666667, 110 / k, 151.666667));
}

TEST(Chart, NegativeMeanHasNoTableEntry) {
  CptState s = hole53();
  // A negative mean cannot serve as a row number, so there is no entry to print, while the mean
  // and the depth still are.
  s.LayerPs[1] = -3;
  RecordingCanvas c;
  Draw_Chart(s, c);
  const double yText = 25 / k + 15 * 5.3 / k - 3 / k;
  EXPECT_TRUE(hasText(c, "-0.3", centred(20, 25, 4, kLayerPt), yText));
  EXPECT_TRUE(hasText(c, "5.3", centred(95, 15, 3, kLayerPt), yText));
  // Counting by height alone also catches a text at an unexpected x, which a search for a given
  // text would miss.
  int inRow = 0;
  for (const auto& op : c.texts())
    if (near(op.y1, yText)) ++inRow;
  EXPECT_EQ(inRow, 2) << "the bearing capacity and modulus cells stay empty";
}

}  // namespace
}  // namespace kv::cptchart
