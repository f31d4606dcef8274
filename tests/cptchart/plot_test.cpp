// The screen Ps-H plot with the results chart's parameters, and the preview.
#include <gtest/gtest.h>

#include "canvas_checks.h"
#include "cptchart/chart.h"
#include "support/sample_hole.h"
#include "support/scripted_dialogs.h"

namespace kv::cptchart {
namespace {

using namespace kv::testing;
using cpt::CptState;

// Readings that differ from one tenth to the next.
constexpr auto R = cpt::testing::steppedReading;

CptState hole(double depth) {
  cpt::testing::SampleHole sample;
  sample.holeNo = sample.location = sample.elevation = sample.date = Value();
  sample.compiledBy = sample.checkedBy = Value();
  sample.depth = depth;
  sample.reading = R;
  sample.readings = cpt::kMaxTenths;
  sample.layers = {};
  return cpt::testing::sampleHole(sample);
}

constexpr double k = 1.5;
const double ox = 115 / k, oy = 25 / k, xr = 180 / k;

PlotParams chartPlot(bool annotate = false) {
  PlotParams p;
  p.k = k;
  p.ox = ox;
  p.oy = oy;
  p.xr = xr;
  p.tickLength = 1 / k;
  p.annotate = annotate;
  return p;
}

double xOf(double r) {
  return ox + 15 * r / (200 * k);
}

struct DepthCase {
  double depth;
  int n;         // whole metres of the depth axis
  int segments;  // curve segments: the last reading index
  bool above;    // bottom labels above the hole bottom line
  const char* depthLabel;
  const char* readingLabel;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.depth << " m";
}

class ScreenPlotDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ScreenPlotDepth, AxisCurveAndBottomLabels) {
  const DepthCase& tc = GetParam();
  CptState s = hole(tc.depth);
  RecordingCanvas c;
  Draw_Ps_Plot(s, c, chartPlot());

  EXPECT_TRUE(hasLine(c, ox, oy, ox, oy + 15 * tc.n / k));
  for (int m = 1; m <= tc.n; ++m) {
    const double y = oy + 15 * m / k;
    if (m < tc.n)
      EXPECT_TRUE(hasLine(c, ox, y, ox + 1 / k, y)) << m;
    else
      EXPECT_FALSE(hasLine(c, ox, y, ox + 1 / k, y)) << "no tick beside the arrow head";
    const double x = m > 10 ? ox - 2.5 / k : ox - 3 / k;
    EXPECT_TRUE(hasText(c, " " + std::to_string(m) + " ", x, y - 1 / k));
  }
  const double yEnd = oy + 15 * tc.n / k;
  EXPECT_TRUE(hasLine(c, ox - 0.3 / k, yEnd - 3 / k, ox, yEnd));
  EXPECT_TRUE(hasLine(c, ox + 0.3 / k, yEnd - 3 / k, ox, yEnd));

  const auto segments = linesWithDy(c, 1.5 / k);
  ASSERT_EQ(static_cast<int>(segments.size()), tc.segments);
  for (int i = 1; i <= tc.segments; ++i) {
    const auto& seg = segments[i - 1];
    EXPECT_TRUE(sameLine(seg, xOf(i == 1 ? 0 : R(i - 1)), oy + 1.5 * (i - 1) / k, xOf(R(i)),
                         oy + 1.5 * i / k))
        << "segment " << i;
  }

  const double yBottom = oy + 15 * tc.depth / k;
  EXPECT_TRUE(hasLine(c, ox, yBottom, xr, yBottom));
  const double yCurveEnd = oy + 1.5 * tc.segments / k;
  const double yLabel = tc.above ? yCurveEnd - 3 / k : yCurveEnd + 1 / k;
  EXPECT_TRUE(hasText(c, tc.depthLabel, ox + 15 / k, yLabel));
  EXPECT_TRUE(hasText(c, tc.readingLabel, xr - 15 / k, yLabel));
}

INSTANTIATE_TEST_SUITE_P(
    Holes, ScreenPlotDepth,
    ::testing::Values(DepthCase{5.3, 7, 53, false, " 5.3 ", " 16.3 "},
                      DepthCase{0.05, 2, 0, false, " 0 ", " 0 "},
                      // A rounding error short of 6.1 m: the curve stops at 6.0 m,
                      // where the suggestion and the picks take 6.1 m.
                      DepthCase{6.09999999999, 8, 60, false, " 6 ", " 18.4 "},
                      DepthCase{11, 13, 110, false, " 11 ", " 33.5 "},
                      DepthCase{12.6, 13, 126, false, " 12.6 ", " 37.8 "},
                      DepthCase{12.7, 13, 127, true, " 12.7 ", " 38.2 "},
                      DepthCase{13.5, 13, 135, true, " 13.5 ", " 40.7 "},
                      // Typed beyond the readings: the curve stops at index 140.
                      DepthCase{15.2, 13, 140, true, " 14 ", " 42 "},
                      // Typed negative: the axis points up its full length, no readings.
                      DepthCase{-2000, -1998, 0, false, " 0 ", " 0 "}));

TEST(ScreenPlot, PsAxisTicksAndLabels) {
  CptState s = hole(5.3);
  RecordingCanvas c;
  c.setFontSize(6);
  Draw_Ps_Plot(s, c, chartPlot());
  EXPECT_TRUE(hasLine(c, ox, oy, xr, oy));
  EXPECT_TRUE(hasLine(c, xr - 3 / k, oy - 0.3 / k, xr, oy));
  EXPECT_TRUE(hasLine(c, xr - 3 / k, oy + 0.3 / k, xr, oy));
  const char* labels[] = {" 2 ", " 4 ", " 6 ", " 8 "};
  for (int t = 1; t <= 4; ++t) {
    const double x = ox + 15 * t / k;
    EXPECT_TRUE(hasLine(c, x, oy, x, oy + 1 / k));
    EXPECT_TRUE(hasText(c, labels[t - 1], x - 1 / k, oy - 3 / k));
  }
  EXPECT_TRUE(hasText(c, "0  (MPa)", ox, oy - 3 / k));
  EXPECT_TRUE(hasText(c, "(M)", ox - 4 / k, oy));
  EXPECT_EQ(c.findText("0  (MPa)").fontSize, 6);
  // No minor ticks in the chart's plot.
  EXPECT_FALSE(hasLine(c, ox, oy + 1.5 / k, ox + 1 / k, oy + 1.5 / k));
}

TEST(ScreenPlot, AnnotatedModeWritesReadingsInTwoColumns) {
  CptState s = hole(0.4);
  RecordingCanvas c;
  Draw_Ps_Plot(s, c, chartPlot(true));
  // R = 4, 8, 12, 16 tenths of a unit.
  EXPECT_TRUE(hasText(c, "0.4", ox + 45 / k, oy + 1.5 / k - 1.5 / k));
  EXPECT_TRUE(hasText(c, "0.8", ox + 55 / k, oy + 3.0 / k - 3 / k));
  EXPECT_TRUE(hasText(c, "1.2", ox + 45 / k, oy + 4.5 / k - 1.5 / k));
  EXPECT_TRUE(hasText(c, "1.6", ox + 55 / k, oy + 6.0 / k - 3 / k));
  // The note's offsets are not divided by k.
  EXPECT_TRUE(hasText(c, "Ps读数校正值：", ox + 22.5, oy + 1));
  EXPECT_TRUE(hasText(c, "单位：MPa", ox + 22.5, oy + 4));
  // The depth label stays, the last reading label goes.
  EXPECT_TRUE(hasText(c, " .4 ", ox + 15 / k, oy + 6.0 / k + 1 / k));
  for (const auto& op : c.texts()) EXPECT_FALSE(near(op.x1, xr - 15 / k)) << op.text;
}

struct ScaleCase {
  const char* answer;
  double k;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << '"' << c.answer << '"';
}

class PreviewScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PreviewScale, PromptAndScaledPlot) {
  const ScaleCase& tc = GetParam();
  CptState s = hole(5.3);
  RecordingCanvas c;
  ScriptedDialogs d;
  d.input(tc.answer);
  Draw_Preview(s, c, d);

  ASSERT_EQ(d.shown.size(), 1u);
  EXPECT_EQ(d.shown[0].kind, ShownPrompt::Kind::Input);
  EXPECT_EQ(d.shown[0].text, "请输入显示比例\r\r默认设置为 1.0 ");
  EXPECT_EQ(d.shown[0].title, "显示比例输入框");
  EXPECT_EQ(d.shown[0].defaultText, "1");

  const double scale = tc.k, o = 5 / scale;
  EXPECT_TRUE(hasLine(c, o, o, 70 / scale, o));                                 // Ps axis
  EXPECT_TRUE(hasLine(c, o, o, o, o + 105 / scale));                            // 7 m depth axis
  EXPECT_TRUE(hasLine(c, o, o + 15 / scale, o + 2 / scale, o + 15 / scale));    // 1 m tick
  EXPECT_TRUE(hasLine(c, o, o + 1.5 / scale, o + 1 / scale, o + 1.5 / scale));  // minor tick
  EXPECT_TRUE(
      hasLine(c, o, o + 15 * 5.3 / scale, 70 / scale, o + 15 * 5.3 / scale));  // hole bottom
  EXPECT_TRUE(hasText(c, " 16.3 ", 70 / scale - 15 / scale, o + 1.5 * 53 / scale + 1 / scale));
  EXPECT_EQ(c.findText("0  (MPa)").fontSize, 6);
}

INSTANTIATE_TEST_SUITE_P(Answers, PreviewScale,
                         ::testing::Values(ScaleCase{"1", 1}, ScaleCase{" 2 ", 2},
                                           ScaleCase{"1.5m", 1.5}, ScaleCase{"1,5", 1},
                                           ScaleCase{"-2", -2},
                                           // Read as 0: the default the prompt names.
                                           ScaleCase{"", 1}, ScaleCase{"0", 1},
                                           ScaleCase{"abc", 1}));

TEST(Preview, DefaultScaleGeometryAndDeepHoleMinorTicks) {
  CptState s = hole(13.5);
  RecordingCanvas c;
  ScriptedDialogs d;
  d.input("1");
  Draw_Preview(s, c, d);
  // Arrow tip of the Ps axis at x = 70; the depth axis stops at 13 m.
  EXPECT_TRUE(hasLine(c, 67, 4.7, 70, 5));
  EXPECT_TRUE(hasLine(c, 5, 5, 5, 200));
  int minor = 0;
  double deepest = 0;
  for (const auto& op : c.ofType(CanvasOp::Type::Line))
    if (near(op.x1, 5) && near(op.x2, 6) && near(op.y1, op.y2)) {
      ++minor;
      deepest = std::max(deepest, op.y1);
    }
  EXPECT_EQ(minor, 13 * 9);  // nine tenths in each of the 13 metres
  EXPECT_NEAR(deepest, 5 + 1.5 * 129, kTol);
  // The curve runs on to 13.5 m below the axis end.
  EXPECT_TRUE(hasLine(c, 5, 5 + 15 * 13.5, 70, 5 + 15 * 13.5));
  EXPECT_EQ(linesWithDy(c, 1.5).size(), 135u);
}

}  // namespace
}  // namespace kv::cptchart
