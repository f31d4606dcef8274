// The printed results sheet and its Ps-H plot.
#include <gtest/gtest.h>

#include "canvas_checks.h"
#include "cptchart/sheet.h"
#include "support/sample_hole.h"

namespace kv::cptchart {
namespace {

using namespace kv::testing;
using cpt::CptState;

constexpr double k = 1.2;
// Height of the Ps axis and of zero depth on the sheet, in mm; depths are measured down from here.
constexpr double Y = 72;

// The same function fills the hole and gives the expected curve, so a segment drawn from the wrong
// index shows up as a wrong x.
constexpr auto R = cpt::testing::steppedReading;

// A hole with one layer of Ps 20 that ends at the hole bottom. Readings are filled up to
// kMaxTenths whatever the depth, so the depth alone decides where the curve stops. The empty
// compiledBy lets the footer test see a label without a name.
CptState sheetState(double depth = 5.3) {
  cpt::testing::SampleHole sample;
  sample.holeNo = "ZK1";
  sample.elevation = "K1+100";
  sample.location = "桥头";
  sample.date = "2026-11-30";
  sample.depth = depth;
  sample.compiledBy = "";
  sample.reading = R;
  sample.readings = cpt::kMaxTenths;
  sample.layers = {{depth, 20}};
  const cpt::testing::SheetWording wording{
      "华南勘察院",
      "静力触探成果表",
      {"孔号：", "位置：", "高程：", "日期：", "探头系数：", "孔深：", "整理：", "复核："},
      {{{Value(), "地层", "名称", Value()},
        {Value(), "比贯入阻力", "平均值", "Ps(MPa)"},
        {},
        {},
        {},
        {Value(), "比贯入阻力Ps", "与深度H关系曲线图", "Ps-H"}}},
      {Value(), "Ps已校正", "单位MPa"},
      Value()};
  return cpt::testing::sampleHole(sample, wording);
}

// The middle line of the frame's top side tells where the sheet stands.
double sheetX0(const std::vector<CanvasOp>& ops) {
  for (const auto& op : ops)
    if (op.type == CanvasOp::Type::Line && near(op.y1, 47) && near(op.y2, 47) &&
        near(op.x2 - op.x1, 170))
      return op.x1;
  return -1;
}

// What one Print_Sheet call must do, given the sheets printed before it on the same state.
struct SheetStep {
  bool paperSet;  // a page set-up before the sheet
  double x0;
  bool pageEnded;
};

struct PagingCase {
  bool a3;
  SheetStep steps[3];
};

// On A4 each sheet sets up and ends its own page. On A3 an odd sheet sets up the page and stays
// open at x = 20, and the even one joins it at 20 + 210 = 230 and ends it. The state lives through
// the three calls because its counter picks the half.
TEST(Sheet, PagesAndHalvesOfThreeSheets) {
  const PagingCase cases[] = {
      {false, {{true, 20, true}, {true, 20, true}, {true, 20, true}}},
      {true, {{true, 20, false}, {false, 230, true}, {true, 20, false}}},
  };
  for (const PagingCase& tc : cases) {
    SCOPED_TRACE(tc.a3 ? "A3" : "A4");
    CptState s = sheetState();
    RecordingCanvas c;
    for (int n = 0; n < 3; ++n) {
      const SheetStep& step = tc.steps[n];
      // Keeps the operations of this sheet alone, so that front() and back() below are its own
      // first and last ones.
      c.ops.clear();
      Print_Sheet(s, c, tc.a3);
      EXPECT_EQ(s.SheetCount, n + 1);
      const auto papers = c.ofType(CanvasOp::Type::Paper);
      ASSERT_EQ(papers.size(), step.paperSet ? 1u : 0u) << "sheet " << n + 1;
      if (step.paperSet) {
        // The paper has to be chosen before anything is drawn, so the set-up must be the very
        // first operation.
        EXPECT_EQ(c.ops.front().type, CanvasOp::Type::Paper);
        EXPECT_EQ(papers[0].paper, tc.a3 ? Paper::A3 : Paper::A4);
        EXPECT_EQ(papers[0].orientation, tc.a3 ? Orientation::Landscape : Orientation::Portrait);
      }
      EXPECT_NEAR(sheetX0(c.ops), step.x0, kTol) << "sheet " << n + 1;
      const auto ends = c.ofType(CanvasOp::Type::EndPage);
      ASSERT_EQ(ends.size(), step.pageEnded ? 1u : 0u) << "sheet " << n + 1;
      if (step.pageEnded) {
        EXPECT_EQ(c.ops.back().type, CanvasOp::Type::EndPage);
      }
    }
  }
}

// Finishing must also move the state on to a fresh page, not just send the open one: after one A3
// sheet the next would otherwise take the right half at 230.
TEST(Sheet, FinishOpenPageEndsTheLeftHalfOnly) {
  CptState s = sheetState();
  RecordingCanvas c;
  Print_Sheet(s, c, true);  // left half, page open
  c.ops.clear();
  Finish_Open_Page(s, c, true);
  EXPECT_EQ(c.ofType(CanvasOp::Type::EndPage).size(), 1u);
  Finish_Open_Page(s, c, true);  // nothing open any more
  EXPECT_EQ(c.ofType(CanvasOp::Type::EndPage).size(), 1u);

  // The next A3 sheet opens a page of its own on the left half.
  c.ops.clear();
  Print_Sheet(s, c, true);
  EXPECT_EQ(c.ofType(CanvasOp::Type::Paper).size(), 1u);
  EXPECT_NEAR(sheetX0(c.ops), 20, kTol);
  EXPECT_TRUE(c.ofType(CanvasOp::Type::EndPage).empty());
}

// One A4 sheet leaves SheetCount at 1, which on A3 stands for a page whose left half is taken.
// Finish_Open_Page, called with the old paper choice, must clear that even though it has no page
// to end; otherwise the A3 sheet would land at x = 230 with no page set up.
TEST(Sheet, SwitchingFromA4ToA3AfterAnOddSheetStartsANewPage) {
  CptState s = sheetState();
  RecordingCanvas c;
  Print_Sheet(s, c, false);       // SheetCount 1, page ended
  Finish_Open_Page(s, c, false);  // the paper choice changes; no page is open
  EXPECT_EQ(c.ofType(CanvasOp::Type::EndPage).size(), 1u);
  c.ops.clear();
  Print_Sheet(s, c, true);
  ASSERT_EQ(c.ofType(CanvasOp::Type::Paper).size(), 1u);
  EXPECT_EQ(c.ofType(CanvasOp::Type::Paper)[0].paper, Paper::A3);
  EXPECT_NEAR(sheetX0(c.ops), 20, kTol);
}

TEST(Sheet, DrawingSettingsAndHeavyFrame) {
  CptState s = sheetState();
  RecordingCanvas c;
  // Starts from the opposite setting, so the check after printing proves that Print_Sheet switches
  // it on itself.
  c.setFontTransparent(false);
  Print_Sheet(s, c, false);
  EXPECT_TRUE(c.fontTransparent());
  for (const auto& op : c.ofType(CanvasOp::Type::Line)) {
    EXPECT_EQ(op.drawWidth, 6);
    EXPECT_EQ(op.fontName, "宋体");
  }
  for (const auto& op : c.texts()) EXPECT_EQ(op.fontName, "宋体");
  const double x0 = 20;
  // top, left, bottom, right; three lines each, 0.2 mm apart
  const double frame[12][4] = {
      {x0 - 0.2, 46.8, x0 + 170.2, 46.8},
      {x0, 47, x0 + 170, 47},
      {x0 + 0.2, 47.2, x0 + 169.8, 47.2},
      {x0 - 0.2, 46.8, x0 - 0.2, 267.2},
      {x0, 47, x0, 267},
      {x0 + 0.2, 47.2, x0 + 0.2, 266.8},
      {x0 - 0.2, 267.2, x0 + 170.2, 267.2},
      {x0, 267, x0 + 170, 267},
      {x0 + 0.2, 266.8, x0 + 169.8, 266.8},
      {x0 + 170.2, 46.8, x0 + 170.2, 267.2},
      {x0 + 170, 47, x0 + 170, 267},
      {x0 + 169.8, 47.2, x0 + 169.8, 266.8},
  };
  const auto lines = c.ofType(CanvasOp::Type::Line);
  // Twelve frame lines, the heading rule and five column rules are read by index below, so they
  // must come first and in this order.
  ASSERT_GE(lines.size(), 18u);
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(sameLine(lines[i], frame[i][0], frame[i][1], frame[i][2], frame[i][3])) << i;
  EXPECT_TRUE(sameLine(lines[12], x0, 67, x0 + 170, 67));
  // Column edges from the frame's left side. The columns are 12, 29, 25, 21, 13 and 70 mm wide,
  // 170 in all, and the last one holds the plot. The heading test centres its texts in the same
  // widths.
  const double rules[] = {12, 41, 66, 87, 100};
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(sameLine(lines[13 + i], x0 + rules[i], 47, x0 + rules[i], 267)) << rules[i];
}

TEST(Sheet, TitlesHeadingsHeaderAndFooter) {
  CptState s = sheetState();
  s.SheetCount = 1;  // the right half of an A3 page
  // A heading field that reads as a number: centred by its text, drawn as an item.
  s.SheetColumnHead5 = {Value(), "深度", Value(12), Value()};
  RecordingCanvas c;
  Print_Sheet(s, c, true);
  const double x0 = 230;
  // Expected left edge of a text centred in a column that starts at `left`. `columns` counts
  // character cells: a Chinese character takes two and a Latin one takes one, so 比贯入阻力Ps is 5 * 2
  // + 2 = 12.
  auto centred = [&](double left, double width, int columns, double points) {
    return x0 + left + (width - widthOf(columns, points)) / 2;
  };
  const Placed expected[] = {
      {"华南勘察院", centred(0, 170, 10, 10), 20.333333, 10},      // 47 - 32 / 1.2
      {"静力触探成果表", centred(0, 170, 14, 24), 26.166667, 24},  // 47 - 25 / 1.2
      {"地层", centred(0, 12, 4, 10), 49, 10},
      {"名称", centred(0, 12, 4, 10), 55.5, 10},
      {"比贯入阻力", centred(12, 29, 10, 10), 49, 10},
      {"平均值", centred(12, 29, 6, 10), 55.5, 10},
      {"Ps(MPa)", centred(12, 29, 7, 10), 61, 10},
      {"比贯入阻力Ps", centred(100, 70, 12, 10), 49, 10},
      {"与深度H关系曲线图", centred(100, 70, 17, 10), 55.5, 10},
      {"Ps-H", centred(100, 70, 4, 10), 61, 10},
      {" 12 ", centred(87, 13, 2, 10), 55.5, 10},
      {"整理：", x0 + 1, 269, 10},  // empty CompiledBy: the label alone
      {"复核：李四", x0 + 101, 269, 10},
      {"孔号：ZK1", x0 + 1, 37, 10},
      {"高程：K1+100", x0 + 1, 42, 10},
      {"位置：桥头", x0 + 67, 37, 10},
      {"孔深：5.3", x0 + 67, 42, 10},
      {"日期：2026-11-30", x0 + 121, 37, 10},
      {"探头系数：1.000", x0 + 121, 42, 10},
  };
  expectPlaced(c, expected);
}

// Joined to a label, a number gets no spaces around it, unlike the heading item " 12 ", and a
// fraction loses its leading zero: 0.5 becomes .5.
TEST(Sheet, NumbersInHeaderFieldsJoinInTheirGeneralForm) {
  CptState s = sheetState();
  s.HoleNo = 12;
  s.HoleElevation = 0.5;
  RecordingCanvas c;
  Print_Sheet(s, c, false);
  EXPECT_TRUE(hasText(c, "孔号：12", 21, 37));
  EXPECT_TRUE(hasText(c, "高程：.5", 21, 42));
}

// Ticks and labels are counted apart because a whole-metre axis end carries the arrow head and a
// label but no tick: an axis of 7 m has 6 ticks and 7 labels. An axis of 15.6 m ends between
// metres, so both counts are 15.
struct PrintedDepthCase {
  double depth;
  double n;      // depth axis length in metres
  int ticks;     // whole-metre ticks, 1 m to this
  int labels;    // depth labels, 1 to this
  int segments;  // curve segments, each drawn twice
  const char* depthLabel;
  const char* readingLabel;
};

void PrintTo(const PrintedDepthCase& c, std::ostream* os) {
  *os << c.depth << " m";
}

class PrintedPlotDepth : public ::testing::TestWithParam<PrintedDepthCase> {};

TEST_P(PrintedPlotDepth, AxisCurveAndBottomLabels) {
  const PrintedDepthCase& tc = GetParam();
  CptState s = sheetState(tc.depth);
  RecordingCanvas c;
  c.setFontName("宋体");
  // X is the depth axis, 5 mm inside the plot column that starts at x0 + 100; xr is the frame's
  // right side, where the Ps axis ends.
  const double x0 = 20, X = x0 + 105, xr = x0 + 170;
  Print_Ps_Plot(s, c, x0);

  const double yb = Y + 15 * tc.n / k;
  EXPECT_TRUE(hasLine(c, X, Y, X, yb));
  int ticks = 0;
  // Counting every tick-shaped line catches surplus ticks, which looking up the expected ones
  // would miss.
  for (const auto& op : c.ofType(CanvasOp::Type::Line))
    if (near(op.x1, X) && near(op.x2, X + 1) && near(op.y1, op.y2)) ++ticks;
  EXPECT_EQ(ticks, tc.ticks);
  for (int m = 1; m <= tc.ticks; ++m) EXPECT_TRUE(hasLine(c, X, Y + 12.5 * m, X + 1, Y + 12.5 * m));
  // Labels from 10 on start 1 mm further left to make room for the second digit.
  for (int m = 1; m <= tc.labels; ++m)
    EXPECT_TRUE(hasText(c, " " + std::to_string(m) + " ", m >= 10 ? X - 4.5 : X - 3.5,
                        Y + 12.5 * m - 1 / k));
  EXPECT_FALSE(textAt(c, " " + std::to_string(tc.labels + 1) + " ", X - 4.5,
                      Y + 12.5 * (tc.labels + 1) - 1 / k));
  const double ya = yb - 3 / k;
  for (double dx : {-0.3, 0.3, -0.15, 0.15}) EXPECT_TRUE(hasLine(c, X + dx, ya, X, yb));
  EXPECT_TRUE(hasLine(c, X - 0.3, ya, X + 0.3, ya));

  // Curve segments are told from the other lines by their height of one tenth, 1.25 mm. They come
  // in pairs, the line and then its copy 0.15 mm to the right, hence the indices 2i - 2 and 2i -
  // 1.
  const auto lines = linesWithDy(c, 1.5 / k);
  ASSERT_EQ(static_cast<int>(lines.size()), 2 * tc.segments);
  for (int i = 1; i <= tc.segments; ++i) {
    // A reading of 200 lies 15 mm from the axis, so R(1) = 4 lies 0.3 mm from it.
    const double xa = X + 15 * R(i - 1) / 200, xb = X + 15 * R(i) / 200;
    const double y0 = Y + 1.25 * (i - 1), y1 = Y + 1.25 * i;
    EXPECT_TRUE(sameLine(lines[2 * i - 2], xa, y0, xb, y1)) << i;
    EXPECT_TRUE(sameLine(lines[2 * i - 1], xa + 0.15, y0, xb + 0.15, y1)) << i;
  }
  // The bottom line follows the typed depth, while the labels below hang 1 / k under the curve's
  // last point. For 0.05 m the line is at 72.625, but the curve has no segment and the labels
  // stand at 72.83.
  const double yHole = Y + 12.5 * tc.depth;
  EXPECT_TRUE(hasLine(c, X, yHole, xr, yHole));
  const double yl = Y + 1.25 * tc.segments + 1 / k;
  ASSERT_TRUE(hasText(c, tc.depthLabel, X + 15, yl));
  EXPECT_EQ(textAt(c, tc.depthLabel, X + 15, yl)->fontSize, 8);
  EXPECT_TRUE(hasText(c, tc.readingLabel, xr - 15, yl));
  EXPECT_EQ(c.fontSize(), 8);
}

// The axis is the whole metres of the depth plus 2, at most 15.6: 5.3 gives 7 and 13.9 gives 15,
// but 14.0 would give 16 and is cut to 15.6. Segments are whole tenths of the depth, kept within 0
// to 140.
INSTANTIATE_TEST_SUITE_P(
    Holes, PrintedPlotDepth,
    ::testing::Values(PrintedDepthCase{5.3, 7, 6, 7, 53, " 5.3 ", " 16.3 "},
                      PrintedDepthCase{14.0, 15.6, 15, 15, 140, " 14 ", " 42 "},
                      PrintedDepthCase{13.0, 15, 14, 15, 130, " 13 ", " 39.4 "},
                      PrintedDepthCase{13.9, 15, 14, 15, 139, " 13.9 ", " 42.3 "},
                      PrintedDepthCase{0.05, 2, 1, 2, 0, " 0 ", " 0 "},
                      // A rounding error short of 6.1 m: the curve stops at 6.0 m.
                      PrintedDepthCase{6.09999999999, 8, 7, 8, 60, " 6 ", " 18.4 "},
                      // Typed beyond the readings: the curve stops at index 140.
                      PrintedDepthCase{16.0, 15.6, 15, 15, 140, " 14 ", " 42 "},
                      // Typed negative: the axis points up its full length, no readings.
                      PrintedDepthCase{-2000, -1998, 0, 0, 0, " 0 ", " 0 "}));

TEST(PrintedPlot, FiveThreeHoleFigures) {
  CptState s = sheetState(5.3);
  RecordingCanvas c;
  Print_Ps_Plot(s, c, 20);
  const double X = 125;
  EXPECT_TRUE(hasLine(c, X, Y, X, Y + 87.5));
  EXPECT_TRUE(hasText(c, " 5.3 ", X + 15, Y + 67.083333));
  EXPECT_TRUE(hasLine(c, X + 15 * R(52) / 200, Y + 65, X + 15 * R(53) / 200, Y + 66.25));
  // The 14 m hole's axis ends on the frame's bottom edge.
  CptState deep = sheetState(14.0);
  RecordingCanvas d;
  Print_Ps_Plot(deep, d, 20);
  EXPECT_TRUE(hasLine(d, X, Y, X, 267));
}

TEST(PrintedPlot, PsAxisTicksLabelsAndArrow) {
  CptState s = sheetState();
  RecordingCanvas c;
  const double X = 125, xr = 190;
  Print_Ps_Plot(s, c, 20);
  EXPECT_TRUE(hasLine(c, X, Y, xr, Y));
  EXPECT_TRUE(hasLine(c, xr - 3, Y - 0.3, xr, Y));
  EXPECT_TRUE(hasLine(c, xr - 3, Y + 0.3, xr, Y));
  EXPECT_TRUE(hasLine(c, xr - 3, Y - 0.3, xr - 3, Y + 0.3));
  // Ticks stand 7.5 mm apart, so the eighth is at 60 mm of the 65 mm axis and a ninth would fall
  // beyond its end.
  for (int t = 1; t <= 8; ++t) {
    EXPECT_TRUE(hasLine(c, X + 7.5 * t, Y, X + 7.5 * t, Y + 1));
    ASSERT_TRUE(hasText(c, " " + std::to_string(t) + " ", X + 7.5 * t, Y - 3));
    EXPECT_EQ(textAt(c, " " + std::to_string(t) + " ", X + 7.5 * t, Y - 3)->fontSize, 6);
  }
  EXPECT_TRUE(hasText(c, "0(MPa)", X - 1, Y - 3));
  EXPECT_TRUE(hasText(c, "(M)", X - 4, Y));
}

TEST(PrintedPlot, AnnotatedModeNoteAndReadings) {
  CptState s = sheetState(0.4);
  // This flag alone turns the annotated mode on; the other plot tests leave it as the sample sets
  // it.
  s.SheetModeFlag = "Y";
  RecordingCanvas c;
  const double X = 125, xr = 190;
  Print_Ps_Plot(s, c, 20);
  EXPECT_TRUE(hasText(c, "Ps已校正", X + 22.5, Y + 1 / k));
  EXPECT_TRUE(hasText(c, "单位MPa", X + 22.5, Y + 4 / k));
  // R = 4, 8, 12, 16: odd indices at X + 45, even at X + 55.
  EXPECT_TRUE(hasText(c, "0.4", X + 45, Y + 1.25 - 0.5 / k));
  EXPECT_TRUE(hasText(c, "0.8", X + 55, Y + 2.5 - 2 / k));
  EXPECT_TRUE(hasText(c, "1.2", X + 45, Y + 3.75 - 0.5 / k));
  EXPECT_TRUE(hasText(c, "1.6", X + 55, Y + 5.0 - 2 / k));
  EXPECT_TRUE(hasText(c, " .4 ", X + 15, Y + 5.0 + 1 / k));
  // The last reading's label would start at xr - 15 = 175. The reading columns start at 170 and
  // 180, so no other text can be mistaken for it.
  for (const auto& op : c.texts()) EXPECT_FALSE(near(op.x1, xr - 15)) << op.text;
}

// An offset of 2.95 puts a value above its layer's lower line, and -0.1 puts it just below.
struct BandCase {
  const char* what;
  double depths[3];
  double offsets[3];  // d: values stand at yL - d
};

// A value needs about 2.95 mm above its line. A 0.2 m layer is 2.5 mm high, so its value goes
// below; 0.3 m gives 3.75 mm and it fits. A layer ending at the hole bottom, 5.3 m, has its value
// below however thick it is, while one ending at 5.0 m does not.
TEST(Sheet, LayerValuesAboveOrBelowTheirLine) {
  const BandCase cases[] = {
      {"1.5 / 0.2 m layer / hole bottom", {1.5, 1.7, 5.3}, {2.95, -0.1, -0.1}},
      {"0.3 m layer above the bottom", {1.5, 1.8, 5.3}, {2.95, 2.95, -0.1}},
      {"last layer short of the bottom", {1.5, 3.0, 5.0}, {2.95, 2.95, 2.95}},
  };
  const double x0 = 20;
  for (const BandCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    CptState s = cpt::testing::sampleHole("ZK1");
    // Layer Ps values are held in tenths, so 12 prints as 1.2.
    const int ps[] = {12, 23, 34};
    const char* meanText[] = {"1.2", "2.3", "3.4"};
    for (int l = 1; l <= 3; ++l) {
      s.LayerDepth[l] = tc.depths[l - 1];
      s.LayerPs[l] = ps[l - 1];
    }
    RecordingCanvas c;
    Print_Sheet(s, c, false);
    EXPECT_TRUE(hasLine(c, x0 + 12, 90.75, x0 + 100, 90.75)) << "the 1.5 m boundary";
    for (int l = 1; l <= 3; ++l) {
      const double yL = 72 + 15 * tc.depths[l - 1] / 1.2;
      EXPECT_TRUE(hasLine(c, x0 + 12, yL, x0 + 100, yL)) << l;
      const double x = x0 + 12 + (29 - widthOf(3, 8)) / 2;
      ASSERT_TRUE(hasText(c, meanText[l - 1], x, yL - tc.offsets[l - 1])) << l;
      EXPECT_EQ(textAt(c, meanText[l - 1], x, yL - tc.offsets[l - 1])->fontSize, 8);
    }
  }
}

// A Ps of 75 is cut to 60 before the tables are read, and the cut value is written back to the
// state. Row 60 then prints as 40 / 10 = 4.00 and 250 / 10 = 25.0. The 99 in row 61 would show a
// limit that is one row too high.
TEST(Sheet, LayerPsAboveSixtyPrintsRowSixtyAndIsKept) {
  CptState s = sheetState(5.3);
  s.LayerPs[1] = 75;
  s.BearingTable[60] = 40;
  s.ModulusTable[60] = 250;
  s.BearingTable[61] = 99;
  RecordingCanvas c;
  Print_Sheet(s, c, false);
  // The only layer ends at the hole bottom, so its values stand 0.1 mm below the line: 72 + 66.25
  // + 0.1 = 138.35.
  const double y = 72 + 12.5 * 5.3 + 0.1, x0 = 20;
  EXPECT_TRUE(hasText(c, "6.0", x0 + 12 + (29 - widthOf(3, 8)) / 2, y));
  EXPECT_TRUE(hasText(c, "4.00", x0 + 41 + (25 - widthOf(4, 8)) / 2, y));
  EXPECT_TRUE(hasText(c, "25.0", x0 + 66 + (21 - widthOf(4, 8)) / 2, y));
  EXPECT_TRUE(hasText(c, "5.3", x0 + 87 + (13 - widthOf(3, 8)) / 2, y));
  EXPECT_EQ(s.LayerPs[1], Value(60));
}

// A printer that refuses the job when the page is sent.
class RefusingPrinter : public RecordingCanvas {
 public:
  void endPage() override { throw CanvasError("打印机没有响应"); }
};

// An A4 sheet ends its page as its last operation, so the error comes after the drawing.
// Print_Sheet lets it through and rolls nothing back: the sheet stays counted and the Ps stays cut
// to 60, which a caller that prints again must expect.
TEST(Sheet, PrinterFailurePropagatesAndKeepsTheStateChanges) {
  CptState s = sheetState(5.3);
  s.LayerPs[1] = 75;
  RefusingPrinter c;
  EXPECT_THROW(Print_Sheet(s, c, false), CanvasError);
  EXPECT_EQ(s.SheetCount, 1);
  EXPECT_EQ(s.LayerPs[1], Value(60));
}

}  // namespace
}  // namespace kv::cptchart
