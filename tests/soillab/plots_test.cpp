#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "cptchart/canvas_checks.h"
#include "soil_harness.h"
#include "soillab/controls.h"
#include "soillab/plots.h"

namespace kv::soil::test {
namespace {

using kv::testing::near;

constexpr double kMark = 1.6, kHalfPoint = 1.2;

struct Pt {
  double x, y;
};

// What a plot drew, told apart by shape: the frame (the first large box), the
// determinations' marks (filled ones hold lines), the means' diamonds, the
// merged point's cross and the fit line (the wide pen), inside the frame.
struct Drawn {
  CanvasOp frame{CanvasOp::Type::Box};
  std::vector<Pt> filled, hollow, diamonds, crosses;
  std::vector<CanvasOp> wide;

  explicit Drawn(const RecordingCanvas& c) {
    for (const CanvasOp& op : c.ofType(CanvasOp::Type::Box))
      if (op.x2 - op.x1 > 10 && op.y2 - op.y1 > 10) {
        frame = op;
        break;
      }
    auto inFrame = [this](Pt p) {
      return p.x > frame.x1 && p.x < frame.x2 && p.y > frame.y1 && p.y < frame.y2;
    };
    const std::vector<CanvasOp> lines = c.ofType(CanvasOp::Type::Line);
    for (const CanvasOp& b : c.ofType(CanvasOp::Type::Box)) {
      if (!near(b.x2 - b.x1, kMark)) continue;
      const Pt m{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
      if (!inFrame(m)) continue;
      const bool full = std::any_of(lines.begin(), lines.end(), [&](const CanvasOp& l) {
        return near(l.x1, b.x1) && near(l.x2, b.x2) && l.y1 > b.y1 && l.y1 < b.y2;
      });
      (full ? filled : hollow).push_back(m);
    }
    for (const CanvasOp& l : lines) {
      const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
      if (near(dx, kHalfPoint) && near(dy, -kHalfPoint) && inFrame({l.x2, l.y1}))
        diamonds.push_back({l.x2, l.y1});
      if (near(dx, 2 * kHalfPoint) && near(dy, 2 * kHalfPoint) &&
          inFrame({l.x1 + kHalfPoint, l.y1 + kHalfPoint}))
        crosses.push_back({l.x1 + kHalfPoint, l.y1 + kHalfPoint});
      if (l.drawWidth == 2) wide.push_back(l);
    }
  }
};

// A linear map of plot millimetres from two points given in data and on
// the canvas.
struct Axis {
  double a = 0, b = 1;
  Axis(double d1, double mm1, double d2, double mm2) : a(mm1), b((mm2 - mm1) / (d2 - d1)) {
    a = mm1 - b * d1;
  }
  double mm(double d) const { return a + b * d; }
  double data(double mm) const { return (mm - a) / b; }
};

bool hasText(const RecordingCanvas& c, const std::string& t) {
  for (const CanvasOp& op : c.texts())
    if (op.text == t) return true;
  return false;
}

// The limit rows and cone readings of the worked example: 0.30, 0.32 and
// 0.40 in pairs, readings 5, 10 and 18, every row shown and confirmed.
struct ConeFixture {
  SoilRecord rec;
  SoilPlotState state{rec};
  ConeFixture() {
    const double w[] = {0.30, 0.30, 0.32, 0.32, 0.40, 0.40}, h[] = {5, 10, 18};
    for (std::size_t k = 0; k < 6; ++k) rec.SyxW[k] = Value(w[k]);
    for (std::size_t g = 0; g < 3; ++g) rec.ConeH1[g] = rec.ConeH2[g] = Value(h[g]);
    rec.HasLimits = Value(1);
    state.rowShown.fill(true);
    state.rowConfirmed.fill(true);
  }
  RecordingCanvas draw() {
    RecordingCanvas c;
    Draw_Cone_Plot(c, {10, 20, 120, 100}, state);
    return c;
  }
};

TEST(ConePlot, PointsLineAndCrossingsOfTheWorkedExample) {
  ConeFixture f;
  RecordingCanvas c = f.draw();
  const Drawn d(c);
  ASSERT_EQ(d.filled.size(), 6u);
  EXPECT_TRUE(d.hollow.empty());
  // Calibrate the axes on the first and last groups' marks (lg of percent
  // and of millimetres), then check everything else against them.
  auto byX = d.filled;
  std::sort(byX.begin(), byX.end(), [](Pt a, Pt b) { return a.x < b.x; });
  const double x1 = std::log10(30), x2 = std::log10(32), x3 = std::log10(40);
  const double y1 = std::log10(5), y2 = std::log10(10), y3 = std::log10(18);
  const Axis ax(x1, byX.front().x, x3, byX.back().x), ay(y1, byX.front().y, y3, byX.back().y);
  EXPECT_LT(ay.b, 0);  // deeper penetration higher up
  EXPECT_NEAR(byX[2].x, ax.mm(x2), 1e-6);
  EXPECT_NEAR(byX[2].y, ay.mm(y2), 1e-6);

  // The three means, of the single-precision group means, on their groups'
  // marks; the merged point between the first two.
  const LimitPoints p = computeLimits({0.30f, 0.32f, 0.40f}, f.rec);
  ASSERT_EQ(d.diamonds.size(), 3u);
  const double percent[] = {30, 32, 40};
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_NEAR(p.x[g].num(), std::log10(percent[g]), 1e-7);
    EXPECT_TRUE(std::any_of(d.diamonds.begin(), d.diamonds.end(), [&](Pt q) {
      return near(q.x, ax.mm(p.x[g].num())) && near(q.y, ay.mm(p.y[g].num()));
    })) << g;
  }
  const double x0 = p.x0, y0 = p.y0;
  ASSERT_EQ(d.crosses.size(), 1u);
  EXPECT_NEAR(d.crosses[0].x, ax.mm(x0), 1e-6);
  EXPECT_NEAR(d.crosses[0].y, ay.mm(y0), 1e-6);

  // The line through the merged point and the third, from frame edge to edge.
  ASSERT_EQ(d.wide.size(), 1u);
  const double slope = (p.y[2].num() - y0) / (p.x[2].num() - x0);
  for (Pt e : {Pt{d.wide[0].x1, d.wide[0].y1}, Pt{d.wide[0].x2, d.wide[0].y2}}) {
    EXPECT_NEAR(ay.data(e.y), y0 + (ax.data(e.x) - x0) * slope, 1e-7);
    const bool onEdge = near(e.x, d.frame.x1) || near(e.x, d.frame.x2) || near(e.y, d.frame.y1) ||
                        near(e.y, d.frame.y2);
    EXPECT_TRUE(onEdge) << e.x << " " << e.y;
  }

  // The crossings: lines at 20 mm (lg 1.3) and at hp, dropped to the axis at
  // the limits, labelled as the label of the check frame shows them.
  for (auto [x, y] : {std::pair{p.X, 1.3}, std::pair{p.xp, p.hp.num()}}) {
    EXPECT_TRUE(kv::testing::hasLine(c, d.frame.x1, ay.mm(y), d.frame.x2, ay.mm(y)));
    EXPECT_TRUE(kv::testing::hasLine(c, ax.mm(x), ay.mm(y), ax.mm(x), d.frame.y2));
  }
  for (const char* t : {"WL=41.14", "WP=24.40", "20mm", "hp=2.95mm"})
    EXPECT_TRUE(hasText(c, t)) << t;
  // Bent: the standard's lines a-b and a-c read 26.64 % and 20.13 % at hp.
  EXPECT_TRUE(hasText(c, "两线在hp处含水率差 6.5%，需重做试验"));
  EXPECT_FALSE(hasText(c, "无有效液塑限"));
}

TEST(ConePlot, NoUsableLimitsSaySoInsteadOfTheLine) {
  struct Case {
    const char* name;
    void (*change)(ConeFixture&);
  } cases[] = {
      {"equal readings",
       [](ConeFixture& f) {
         f.rec.ConeH1.fill(Value(10));
         f.rec.ConeH2.fill(Value(10));
       }},
      {"every row cleared", [](ConeFixture& f) { f.state.rowConfirmed.fill(false); }},
      {"no cone data", [](ConeFixture& f) { f.rec.HasLimits = Value(0); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ConeFixture f;
    k.change(f);
    RecordingCanvas c = f.draw();
    EXPECT_TRUE(hasText(c, "无有效液塑限"));
    EXPECT_TRUE(Drawn(c).wide.empty());
    for (const CanvasOp& t : c.texts()) {
      EXPECT_EQ(t.text.rfind("WL=", 0), std::string::npos) << t.text;
      EXPECT_EQ(t.text.rfind("两线", 0), std::string::npos) << t.text;
    }
  }
}

TEST(ConePlot, WarnsOfAGroupWhoseWaterContentsDifferByMoreThanTwoPoints) {
  struct Case {
    double second;  // row 3, beside row 2 at 0.32
    bool confirmed;
    const char* warning;
  } cases[] = {
      {0.34, true, nullptr},  // exactly 2 points apart
      {0.3401, true, "警告：第2组两含水率相差2.01%，超过2%"},
      {0.29, true, "警告：第2组两含水率相差3.00%，超过2%"},
      {0.29, false, nullptr},  // the doubtful row cleared
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.second);
    ConeFixture f;
    f.rec.SyxW[3] = Value(k.second);
    f.state.rowConfirmed[3] = k.confirmed;
    RecordingCanvas c = f.draw();
    std::vector<std::string> warnings;
    for (const CanvasOp& t : c.texts())
      if (t.text.rfind("警告", 0) == 0) warnings.push_back(t.text);
    if (k.warning)
      EXPECT_EQ(warnings, std::vector<std::string>{k.warning});
    else
      EXPECT_TRUE(warnings.empty());
  }
}

// The worked example's limit rows (the means of T-1 of the sample file) with
// its readings, the middle group's as given.
void workedExample(ConeFixture& f, double middleReading) {
  const double w[] = {0.2174, 0.2906, 0.3516}, h[] = {4.2, middleReading, 17.8};
  for (std::size_t g = 0; g < 3; ++g) {
    f.rec.SyxW[2 * g] = f.rec.SyxW[2 * g + 1] = Value(w[g]);
    f.rec.ConeH1[g] = f.rec.ConeH2[g] = Value(h[g]);
  }
}

// The cone plot's paper, from its frame: w 10 to 100 %, h 1 to 30 mm.
std::pair<Axis, Axis> paperAxes(const Drawn& d) {
  return {Axis(1, d.frame.x1, 2, d.frame.x2), Axis(0, d.frame.y2, std::log10(30), d.frame.y1)};
}

TEST(ConePlot, ChecksTheTestWithTheLinesFromTheHighPoint) {
  // The lines from the high point a through b and through c, read at hp:
  // the worked example's agree; bending the middle group's reading parts
  // them by more than 2 %, and the standard asks for a retest.
  struct Case {
    const char* name;
    double middle;    // the middle group's reading, mm
    double wab, wac;  // at hp, percent (worked by hand)
    const char* note;
  } cases[] = {
      {"worked example", 10.1, 19.79, 19.68, "两线在hp处含水率差 0.1%"},
      {"middle too low", 7, 19.82, 24.74, "两线在hp处含水率差 4.9%，需重做试验"},
      {"middle too high", 12, 19.77, 15.25, "两线在hp处含水率差 4.5%，需重做试验"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ConeFixture f;
    workedExample(f, k.middle);
    RecordingCanvas c = f.draw();
    const Drawn d(c);
    const auto [ax, ay] = paperAxes(d);
    EXPECT_TRUE(hasText(c, k.note));
    const bool retest = std::string(k.note).find("需重做试验") != std::string::npos;
    for (const CanvasOp& t : c.texts())
      if (t.text != k.note) {
        EXPECT_EQ(t.text.find("需重做试验"), std::string::npos) << t.text;
      }
    EXPECT_EQ(Soil_Plots_Description(f.state).find("需重做试验") != std::string::npos, retest);

    // Two dashed lines, each through a (the mean furthest right) and one of
    // the others.
    ASSERT_EQ(d.diamonds.size(), 3u);
    std::vector<Pt> means = d.diamonds;
    std::sort(means.begin(), means.end(), [](Pt p, Pt q) { return p.x < q.x; });
    std::vector<CanvasOp> dashed;
    for (const CanvasOp& l : c.ofType(CanvasOp::Type::Line))
      if (l.dashed && l.drawWidth > 0) dashed.push_back(l);
    ASSERT_EQ(dashed.size(), 2u);
    auto through = [](const CanvasOp& l, Pt p) {
      const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
      return std::fabs(dx * (p.y - l.y1) - dy * (p.x - l.x1)) / std::hypot(dx, dy) < 1e-3;
    };
    for (std::size_t g = 0; g < 2; ++g)
      EXPECT_TRUE(through(dashed[g], means[2]) && through(dashed[g], means[g])) << g;
    // Their crossings of hp marked on its line, at the water contents read.
    double hp = 0;
    for (const CanvasOp& t : c.texts())
      if (t.text.rfind("hp=", 0) == 0) hp = std::stod(t.text.substr(3));
    ASSERT_GT(hp, 1);
    for (double w : {k.wab, k.wac}) {
      const double x = ax.mm(std::log10(w)), y = ay.mm(std::log10(hp));
      const bool marked = std::any_of(c.ops.begin(), c.ops.end(), [&](const CanvasOp& l) {
        return l.type == CanvasOp::Type::Line && std::fabs(l.x1 - x) < 0.05 && near(l.x1, l.x2) &&
               std::fabs(l.y2 - l.y1) < 5 && std::fabs((l.y1 + l.y2) / 2 - y) < 0.1;
      });
      EXPECT_TRUE(marked) << w;
    }
  }
}

TEST(ConePlot, LogPaperOfFixedRanges) {
  // Samples with their points in different places draw the same paper:
  // h 1 to 30 mm, w 10 to 100 %, a line at every 1 to 9 times a power of
  // ten and a dashed one halfway where there is room, in the finest pen; a water content under
  // 10 % adds the decade below.
  auto grid = [](const RecordingCanvas& c) {
    std::vector<CanvasOp> g;
    for (const CanvasOp& l : c.ofType(CanvasOp::Type::Line))
      if (l.drawWidth == 0) g.push_back(l);
    return g;
  };
  ConeFixture bent, worked;
  workedExample(worked, 10.1);
  const RecordingCanvas a = bent.draw(), b = worked.draw();
  const std::vector<CanvasOp> paper = grid(a);
  ASSERT_EQ(paper.size(), grid(b).size());
  for (std::size_t i = 0; i < paper.size(); ++i) {
    EXPECT_TRUE(near(paper[i].x1, grid(b)[i].x1) && near(paper[i].y1, grid(b)[i].y1) &&
                near(paper[i].x2, grid(b)[i].x2) && near(paper[i].y2, grid(b)[i].y2))
        << i;
  }
  const Drawn d(a);
  const auto [ax, ay] = paperAxes(d);
  auto has = [&paper](bool vertical, double mm, bool dashed) {
    return std::any_of(paper.begin(), paper.end(), [&](const CanvasOp& l) {
      return l.dashed == dashed &&
             (vertical ? near(l.x1, mm) && near(l.x2, mm) : near(l.y1, mm) && near(l.y2, mm));
    });
  };
  for (double h : {2.0, 5.0, 9.0, 10.0, 20.0})
    EXPECT_TRUE(has(false, ay.mm(std::log10(h)), false)) << h;
  for (double h : {1.5, 2.5, 15.0, 25.0}) EXPECT_TRUE(has(false, ay.mm(std::log10(h)), true)) << h;
  for (double w : {20.0, 50.0, 90.0}) EXPECT_TRUE(has(true, ax.mm(std::log10(w)), false)) << w;
  for (double w : {15.0, 25.0, 45.0}) EXPECT_TRUE(has(true, ax.mm(std::log10(w)), true)) << w;
  EXPECT_TRUE(hasText(a, "30"));
  EXPECT_TRUE(hasText(a, "100"));

  ConeFixture dry;
  dry.rec.SyxW[0] = dry.rec.SyxW[1] = Value(0.08);
  const RecordingCanvas wide = dry.draw();
  const Drawn dw(wide);
  const Axis two(0, dw.frame.x1, 2, dw.frame.x2);
  const std::vector<CanvasOp> widePaper = grid(wide);
  EXPECT_TRUE(std::any_of(widePaper.begin(), widePaper.end(), [&](const CanvasOp& l) {
    return !l.dashed && near(l.x1, two.mm(1)) && near(l.x2, two.mm(1));
  })) << "10 % in the middle of 1 to 100 %";
}

// The plasticity chart of a sample with its indices derived.
RecordingCanvas plasticity(const SoilRecord& s) {
  RecordingCanvas c;
  SoilPlotState state{s};
  Draw_Plasticity_Chart(c, {0, 0, 150, 110}, state);
  return c;
}

// The chart's axes from its frame: WL 0..100, Ip 0..60.
std::pair<Axis, Axis> chartAxes(const Drawn& d) {
  return {Axis(0, d.frame.x1, 100, d.frame.x2), Axis(0, d.frame.y2, 60, d.frame.y1)};
}

TEST(PlasticityChart, TheExampleLiesInItsZoneWithTheConeValuesOf76g) {
  SoilRecord s;
  s.MeanGs = Value::single(2.70f);
  s.MeanRho = Value::single(1.90f);
  s.MeanW = Value::single(0.30f);
  s.LimitWL = Value(41.14);
  s.LimitWP = 24.40f;
  s.HasLimits = Value(1);
  {
    // Once the limits are found, before the save, the chart has the point.
    RecordingCanvas c = plasticity(s);
    EXPECT_EQ(Drawn(c).filled.size(), 1u);
    EXPECT_TRUE(hasText(c, "(41.14, 16.74)"));
    EXPECT_TRUE(hasText(c, "低液限粘土CL  可塑"));
    EXPECT_FALSE(hasText(c, "无有效液塑限"));
  }
  for (auto [wl, wp] : {std::pair{0.0, 0.0f}, std::pair{1.0, 1.0f}}) {
    // Limits not found: the chart says it will show no point.
    SoilRecord none = s;
    none.LimitWL = Value(wl);
    none.LimitWP = wp;
    Derive_Indices(none);
    RecordingCanvas c = plasticity(none);
    EXPECT_TRUE(hasText(c, "无有效液塑限")) << wl;
    EXPECT_TRUE(Drawn(c).filled.empty());
  }
  ASSERT_TRUE(Derive_Indices(s));
  RecordingCanvas c = plasticity(s);
  const Drawn d(c);
  const auto [wl, ip] = chartAxes(d);
  ASSERT_EQ(d.filled.size(), 1u);
  EXPECT_NEAR(wl.data(d.filled[0].x), 41.14, 1e-6);
  EXPECT_NEAR(ip.data(d.filled[0].y), s.ResIP.num(), 1e-6);
  EXPECT_EQ(soilClassOf(wl.data(d.filled[0].x), ip.data(d.filled[0].y)), "低液限粘土CL");
  EXPECT_TRUE(hasText(c, "(41.14, 16.74)"));
  EXPECT_TRUE(hasText(c, "低液限粘土CL  可塑"));
  EXPECT_TRUE(hasText(c, "WL(76)=33.86  Ip(76)=10.94  IL(76)=0.65"));

  // The classification's lines: the A line from WL 20, Ip 10 up to the A
  // line (no further: there the A line parts the zones), the B line WL 50,
  // named beside it at the bottom.
  EXPECT_TRUE(kv::testing::hasLine(c, wl.mm(20), ip.mm(0), wl.mm(100), ip.mm(58.4)));
  EXPECT_TRUE(kv::testing::hasLine(c, wl.mm(0), ip.mm(10), wl.mm(20 + 10 / 0.73), ip.mm(10)));
  for (const CanvasOp& l : c.ofType(CanvasOp::Type::Line))
    if (near(l.y1, ip.mm(10)) && near(l.y2, ip.mm(10))) {
      EXPECT_LE(std::max(l.x1, l.x2), wl.mm(20 + 10 / 0.73) + 1e-6);
    }
  EXPECT_TRUE(kv::testing::hasLine(c, wl.mm(50), ip.mm(0), wl.mm(50), ip.mm(60)));
  const CanvasOp& b = c.findText("B线");
  EXPECT_LT(std::fabs(b.x1 - wl.mm(50)), 2);
  EXPECT_GT(b.y1, ip.mm(10));
  // Each zone's name lies wholly inside its zone.
  RecordingCanvas metrics;
  for (const char* zone : {"高液限粘土CH", "低液限粘土CL", "高液限粉土MH", "低液限粉土ML"}) {
    const CanvasOp& t = c.findText(zone);
    metrics.setFontSize(t.fontSize);
    const double w = metrics.textWidth(zone), h = metrics.textHeight();
    for (Pt corner :
         {Pt{t.x1, t.y1}, Pt{t.x1 + w, t.y1}, Pt{t.x1, t.y1 + h}, Pt{t.x1 + w, t.y1 + h}})
      EXPECT_EQ(soilClassOf(wl.data(corner.x), ip.data(corner.y)), zone) << corner.x;
  }
}

TEST(PlasticityChart, PointsOnTheZoneLines) {
  struct Case {
    double wl, ip;
    const char* zone;
    Pt from, to;  // the line the point lies on, in WL and Ip
  } cases[] = {
      {50, 30, "高液限粘土CH", {50, 0}, {50, 60}},
      {30, 10, "低液限粘土CL", {0, 10}, {20 + 10 / 0.73, 10}},
      {60, 0.73 * 40, "高液限粉土MH", {20, 0}, {100, 58.4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.zone);
    SoilRecord s;
    s.ResWL = Value(k.wl);
    s.ResIP = Value(k.ip);
    s.SoilClass = Value(soilClassOf(k.wl, k.ip));
    EXPECT_EQ(s.SoilClass.str(), k.zone);
    RecordingCanvas c = plasticity(s);
    const Drawn d(c);
    const auto [wl, ip] = chartAxes(d);
    ASSERT_EQ(d.filled.size(), 1u);
    const Pt p = d.filled[0];
    EXPECT_NEAR(wl.data(p.x), k.wl, 1e-6);
    EXPECT_NEAR(ip.data(p.y), k.ip, 1e-6);
    // On the drawn line: collinear with its ends.
    const Pt a{wl.mm(k.from.x), ip.mm(k.from.y)}, b{wl.mm(k.to.x), ip.mm(k.to.y)};
    EXPECT_TRUE(kv::testing::hasLine(c, a.x, a.y, b.x, b.y));
    EXPECT_NEAR((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), 0, 1e-6);
  }
}

// Every place where a text meets another text or a line: each text's
// rectangle in the recording canvas's metrics against the others and against
// every line and box edge, sampled along its length. The grid lines (the
// finest pen) are the paper the plots are drawn on and lie under the texts.
struct TextRect {
  double left, top, right, bottom;
  std::string text;
  bool holds(double x, double y) const { return x > left && x < right && y > top && y < bottom; }
};

std::vector<TextRect> textRects(const RecordingCanvas& c) {
  RecordingCanvas metrics;
  std::vector<TextRect> texts;
  for (const CanvasOp& t : c.texts()) {
    metrics.setFontSize(t.fontSize);
    texts.push_back(
        {t.x1, t.y1, t.x1 + metrics.textWidth(t.text), t.y1 + metrics.textHeight(), t.text});
  }
  return texts;
}

std::vector<std::string> collisions(const RecordingCanvas& c) {
  using Rect = TextRect;
  const std::vector<Rect> texts = textRects(c);
  std::vector<CanvasOp> segments;
  for (const CanvasOp& op : c.ops) {
    if (op.type == CanvasOp::Type::Line && op.drawWidth > 0) segments.push_back(op);
    if (op.type != CanvasOp::Type::Box) continue;
    const double x[] = {op.x1, op.x2, op.x2, op.x1, op.x1},
                 y[] = {op.y1, op.y1, op.y2, op.y2, op.y1};
    for (int i = 0; i < 4; ++i) {
      CanvasOp e = op;
      e.x1 = x[i];
      e.y1 = y[i];
      e.x2 = x[i + 1];
      e.y2 = y[i + 1];
      segments.push_back(e);
    }
  }
  std::vector<std::string> found;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Rect& r = texts[i];
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Rect& o = texts[j];
      if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
        found.push_back("\"" + r.text + "\" on \"" + o.text + "\"");
    }
    for (const CanvasOp& l : segments) {
      constexpr int kSamples = 400;
      for (int k = 0; k <= kSamples; ++k) {
        const double t = static_cast<double>(k) / kSamples;
        if (r.holds(l.x1 + t * (l.x2 - l.x1), l.y1 + t * (l.y2 - l.y1))) {
          std::ostringstream line;
          line << "\"" << r.text << "\" on the line (" << l.x1 << ", " << l.y1 << ")-(" << l.x2
               << ", " << l.y2 << ")";
          found.push_back(line.str());
          break;
        }
      }
    }
  }
  return found;
}

// Every text that reaches into a plot's frame (the boxes larger than the
// marks) without keeping about a millimetre inside its edges: a label of what
// the frame shows lies wholly within it, off the edges, or wholly outside.
std::vector<std::string> outOfFrame(const RecordingCanvas& c) {
  constexpr double kClear = 0.9;
  std::vector<std::string> found;
  for (const CanvasOp& f : c.ofType(CanvasOp::Type::Box)) {
    if (f.x2 - f.x1 <= 10 || f.y2 - f.y1 <= 10) continue;
    for (const TextRect& t : textRects(c)) {
      const bool into = t.left < f.x2 && f.x1 < t.right && t.top < f.y2 && f.y1 < t.bottom;
      if (into && (t.left < f.x1 + kClear || t.right > f.x2 - kClear || t.top < f.y1 + kClear ||
                   t.bottom > f.y2 - kClear)) {
        std::ostringstream out;
        out << "\"" << t.text << "\" (" << t.left << ", " << t.top << ")-(" << t.right << ", "
            << t.bottom << ") at the edge of the frame (" << f.x1 << ", " << f.y1 << ")-(" << f.x2
            << ", " << f.y2 << ")";
        found.push_back(out.str());
      }
    }
  }
  return found;
}

TEST(SoilPlots, NoTextTouchesAnotherTextOrALineAtAnySize) {
  // Samples that put the lines and points in different places: the bent
  // test and the worked example, both with their limits found; a test
  // without a line; a sample without cone data whose point lies in each
  // zone of the plasticity chart or on the B line.
  std::vector<std::pair<const char*, SoilRecord>> samples;
  auto found = [](ConeFixture& f, double wl, float wp) {
    f.rec.MeanGs = Value::single(2.70f);
    f.rec.MeanRho = Value::single(1.90f);
    f.rec.MeanW = Value::single(0.25f);
    f.rec.LimitWL = Value(wl);
    f.rec.LimitWP = wp;
    return f.rec;
  };
  {
    ConeFixture bent;
    samples.emplace_back("bent", found(bent, 41.142, 24.395f));
    ConeFixture worked;
    workedExample(worked, 10.1);
    samples.emplace_back("worked example", found(worked, 36.532, 19.751f));
    ConeFixture flat;
    flat.rec.ConeH1.fill(Value(10));
    flat.rec.ConeH2.fill(Value(10));
    samples.emplace_back("no line", flat.rec);
  }
  for (auto [wl, ip] : {std::pair{60.0, 35.0}, std::pair{85.0, 30.0}, std::pair{25.0, 5.0},
                        std::pair{50.0, 30.0}, std::pair{40.0, 16.0}}) {
    SoilRecord r;
    r.ResWL = Value(wl);
    r.ResIP = Value(ip);
    r.SoilClass = Value(soilClassOf(wl, ip));
    r.SoilState = "可塑";
    samples.emplace_back(r.SoilClass.str().c_str(), r);
    samples.back().first = wl == 50 ? "on the B line" : "zone";
  }
  for (const auto& [name, record] : samples)
    for (auto [w, h] : {std::pair{64.0, 64.0}, std::pair{170.0, 80.0}, std::pair{120.0, 100.0},
                        std::pair{200.0, 150.0}, std::pair{320.0, 110.0}, std::pair{110.0, 240.0},
                        std::pair{136.5, 202.9}}) {  // the last: the panel of a 1280 x 800 window
      SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
      SoilPlotState state{record};
      state.rowShown.fill(true);
      state.rowConfirmed.fill(true);
      RecordingCanvas c;
      Draw_Soil_Plots(c, {5, 5, w, h}, state);
      EXPECT_EQ(collisions(c), std::vector<std::string>{});
      EXPECT_EQ(outOfFrame(c), std::vector<std::string>{});
    }
}

TEST(SoilPlots, FillTheWidthOfTheirArea) {
  // However wide the panel, the plots reach its right edge (less the
  // half tick label the frame leaves).
  ConeFixture f;
  for (auto [w, h] : {std::pair{400.0, 100.0}, std::pair{170.0, 80.0}, std::pair{150.0, 300.0}}) {
    SCOPED_TRACE(w);
    RecordingCanvas c;
    Draw_Soil_Plots(c, {0, 0, w, h}, f.state);
    double right = 0;
    for (const CanvasOp& op : c.ofType(CanvasOp::Type::Box)) right = std::max(right, op.x2);
    EXPECT_GT(right, w - 5);
    EXPECT_LE(right, w);
  }
}

using PlotsPanel = SoilHarness;

// As the worked sample of the limits, but limit row 5 at 0.44.
const std::initializer_list<std::string> kSample = {
    "t,a,b",   "K1,1,S1", "1,1,6,1", "1,60,156.3", "1,160",    "1,45,40", "2,45,40",
    "3,45,40", "4,45,40", "5,45,40", "6,48,40",    "5,10,18",  "5,10,18", "1,46,40",
    "2,46,40", "3,53,45", "4,53,45", "5,48,40",    "6,48.8,40"};

TEST_F(PlotsPanel, FollowsEveryConfirmBoxAndTheSaveAndGoesWithTheNextRound) {
  standardLibraries();
  EXPECT_FALSE(form().at(soil::ctl::picplots).visible);
  firstSample(kSample);
  EXPECT_TRUE(form().at(soil::ctl::picplots).visible);
  auto paint = [this] {
    RecordingCanvas c;
    form().paint(soil::ctl::picplots, c, 200, 150);
    return c;
  };
  // The picture that the panel shows.
  RecordingCanvas before = paint();
  EXPECT_TRUE(hasText(before, "WL=43.43"));
  // Group 2 averages 0.40 and 0.44: its mean lies right of row 4's mark.
  auto meanOfGroup2 = [](const Drawn& d) {
    return *std::max_element(d.diamonds.begin(), d.diamonds.end(),
                             [](Pt a, Pt b) { return a.x < b.x; });
  };
  {
    const Drawn d(before);
    EXPECT_EQ(d.filled.size(), 6u);
    std::vector<Pt> xs = d.filled;
    std::sort(xs.begin(), xs.end(), [](Pt a, Pt b) { return a.x < b.x; });
    // Row 4 (0.40) is the fifth mark from the left, row 5 (0.44) the sixth.
    EXPECT_GT(meanOfGroup2(d).x, xs[4].x + 0.1);
    EXPECT_LT(meanOfGroup2(d).x, xs[5].x - 0.1);
  }
  // The view draws the panel again whenever the model says so.
  int redraws = 0;
  form().observe([&redraws](const Control& c) { redraws += c.is(soil::ctl::picplots); });
  form().click(soil::ctl::chksyx[5]);
  EXPECT_EQ(redraws, 1);
  RecordingCanvas after = paint();
  EXPECT_TRUE(hasText(after, "WL=41.14"));
  EXPECT_TRUE(hasText(after, "WP=24.40"));
  {
    const Drawn d(after);
    ASSERT_EQ(d.hollow.size(), 1u);
    EXPECT_EQ(d.filled.size(), 5u);
    // The cleared row hollow, at the right; the mean moved onto row 4's mark.
    std::vector<Pt> xs = d.filled;
    std::sort(xs.begin(), xs.end(), [](Pt a, Pt b) { return a.x < b.x; });
    EXPECT_GT(d.hollow[0].x, xs.back().x);
    // (the mean is a single: lg 40 and lg of the single 0.4 differ by 1e-8)
    EXPECT_NEAR(meanOfGroup2(d).x, xs.back().x, 1e-4);
    EXPECT_NEAR(meanOfGroup2(d).y, xs.back().y, 1e-6);
  }
  // Stored: the check frame closes, the panel stays, and the plasticity
  // chart shows the sample with its name, as it did since the limits were
  // found.
  EXPECT_TRUE(hasText(after, "(41.14, 16.75)"));
  dialogs.open(path("S.CSV"));
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_GT(redraws, 1);
  EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_TRUE(form().at(soil::ctl::picplots).visible);
  // The lines the save printed on the window stay readable: the panel lies
  // off every one of them.
  const Geometry panel = form().at(soil::ctl::picplots).geometry;
  const double textHeight = background.textHeight();
  ASSERT_FALSE(background.texts().empty());
  for (const CanvasOp& t : background.texts()) {
    SCOPED_TRACE(t.text);
    const bool apart = t.x1 + background.textWidth(t.text) <= panel.left ||
                       t.x1 >= panel.left + panel.width || t.y1 + textHeight <= panel.top ||
                       t.y1 >= panel.top + panel.height;
    EXPECT_TRUE(apart);
  }
  RecordingCanvas saved = paint();
  // Ip from the unrounded limits: 41.1421 - 24.3950 = 16.7471 (the rounded
  // 41.14 and 24.40 would give 16.74).
  EXPECT_TRUE(hasText(saved, "(41.14, 16.75)"));
  EXPECT_EQ(Format(st().ResIP, "##0.00"), "16.75");
  EXPECT_TRUE(hasText(saved, "低液限粘土CL  " + st().SoilState));
  form().click(soil::ctl::cmdmain_next);
  EXPECT_FALSE(form().at(soil::ctl::picplots).visible);
}

}  // namespace
}  // namespace kv::soil::test

namespace kv::soil::test {
namespace {

// What assistive technology reads of the panel is what the plots show: the
// limits the cone test's line gives, and once stored the sample's indices,
// name, state and 76 g values, each step in step with the picture.
TEST_F(PlotsPanel, DescriptionReadsWhatThePlotsShowAtEveryStep) {
  standardLibraries();
  auto paint = [this] {
    RecordingCanvas c;
    form().paint(soil::ctl::picplots, c, 200, 150);
    return c;
  };
  auto description = [this] { return form().at(soil::ctl::picplots).description; };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string reads;
    std::vector<std::string> drawn;  // texts the plots show that the description repeats
  };
  // The sample is bent: the standard's check asks for a retest throughout.
  const std::string sample =
      "塑性图：WL=41.14，WP=24.40，Ip=16.75，IL=0.19，低液限粘土CL  可塑，"
      "WL(76)=33.87  Ip(76)=10.95  IL(76)=0.42。";
  const Step steps[] = {
      {"checking",
       [&] { firstSample(kSample); },
       "液塑限联合测定：WL=43.43，WP=23.09，两线在hp处含水率差 8.0%，需重做试验。塑性图：WL=43.43，"
       "WP=23.09，Ip=20.34，IL=0.22，低液限粘土CL  可塑，WL(76)=35.40  Ip(76)=13.39  IL(76)=0.41。",
       {"WL=43.43", "WP=23.09", "两线在hp处含水率差 8.0%，需重做试验", "(43.43, 20.34)"}},
      {"row 6 unconfirmed",
       [&] { form().click(soil::ctl::chksyx[5]); },
       "液塑限联合测定：WL=41.14，WP=24.40，两线在hp处含水率差 6.5%，需重做试验。" + sample,
       {"WL=41.14", "WP=24.40", "两线在hp处含水率差 6.5%，需重做试验", "(41.14, 16.75)"}},
      {"stored",
       [&] {
         dialogs.open(path("S.CSV"));
         form().click(soil::ctl::cmdsavetofile);
       },
       "液塑限联合测定：WL=41.14，WP=24.40，两线在hp处含水率差 6.5%，需重做试验。" + sample,
       {"低液限粘土CL  可塑", "WL(76)=33.87  Ip(76)=10.95  IL(76)=0.42", "(41.14, 16.75)"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(description(), s.reads);
    const RecordingCanvas shown = paint();
    for (const std::string& t : s.drawn) EXPECT_TRUE(hasText(shown, t)) << t;
  }
  EXPECT_EQ(Format(st().ResIL, "##0.00"), "0.19");
  form().click(soil::ctl::cmdmain_next);
  EXPECT_EQ(description(), "") << "the next round's panel is hidden and says nothing";
}

// The check frame says so too when the standard's check asks for the cone
// test to be repeated, and says nothing more when the lines agree.
TEST_F(PlotsPanel, CheckFrameSaysWhenTheConeTestIsToBeRepeated) {
  standardLibraries();
  struct Case {
    const char* readings;  // h1 and h2 of the three groups
    const char* frame;
    const char* check;
  } cases[] = {
      {"5,6.4,18", "校验结果", "两线在hp处含水率差 0.0%"},
      {"5,7.5,18", "校验结果（两线在hp处含水率差 2.2%，需重做试验）",
       "两线在hp处含水率差 2.2%，需重做试验"},
  };
  // Both samples in one file, the first checked and left unsaved.
  std::vector<std::string> data{*kSample.begin()};
  for (const Case& k : cases) {
    std::vector<std::string> sample(kSample.begin() + 1, kSample.end());
    sample[10] = sample[11] = k.readings;
    data.insert(data.end(), sample.begin(), sample.end());
  }
  writeBytes(path("S.DAT"), gbkLines(data));
  loadLibraries();
  openData("S.DAT");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.readings);
    form().click(soil::ctl::cmdmain_calculate);
    EXPECT_EQ(caption(soil::ctl::Framcheckresult), k.frame);
    EXPECT_NE(form().at(soil::ctl::picplots).description.find(k.check), std::string::npos);
    RecordingCanvas c;
    form().paint(soil::ctl::picplots, c, 200, 150);
    EXPECT_TRUE(hasText(c, k.check));
    form().click(soil::ctl::cmdnosave);
  }
}

// A sample without limits: neither plot has anything to read but that.
TEST_F(PlotsPanel, DescriptionOfASampleWithoutLimits) {
  standardLibraries();
  firstSample({"t,a,b", "K1,1,S1", "1,1,2,0", "1,60,156.3", "1,160", "1,45,40", "2,45,40"});
  EXPECT_EQ(form().at(soil::ctl::picplots).description,
            "液塑限联合测定：无有效液塑限。塑性图：无有效液塑限。");
}

}  // namespace
}  // namespace kv::soil::test
