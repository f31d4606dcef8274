// The profile drawn on the recording canvas, checked by its coordinates: the
// scales put the holes and boundaries where the office's rulers would, a
// layer a neighbour lacks pinches out midway, and everything stays on the
// paper without a text over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "site/codes.h"
#include "site/profile.h"
#include "support/recording_canvas.h"
#include "textio/gbk.h"

namespace kv::site {
namespace {

constexpr double kTol = 1e-6;

SiteLayer layer(int index, double top, double bottom, std::string code) {
  SiteLayer l;
  l.index = index;
  l.top = top;
  l.bottom = bottom;
  l.code = std::move(code);
  return l;
}

SiteHole hole(std::string number, std::string location, std::string elevation, double depth,
              std::vector<SiteLayer> layers) {
  SiteHole h;
  h.number = std::move(number);
  h.location = std::move(location);
  h.elevation = std::move(elevation);
  h.depth = depth;
  h.layers = std::move(layers);
  return h;
}

// Three holes 100 m apart with codes ① ② ③, ② missing in the second, an
// uncoded layer in the third, and a fourth without a chainage whose layering
// was refused.
Site route() {
  Site s;
  s.title = "K12～K13段路基";
  s.compiledBy = "王工";
  s.checkedBy = "李工";
  s.holes.push_back(hole("JT1", "K12+350 左20m", "125.0", 6,
                         {layer(1, 0, 1.2, "1"), layer(2, 1.2, 4, "2"), layer(3, 4, 6, "3")}));
  s.holes.push_back(
      hole("JT2", "K12+450", "124.0", 8, {layer(1, 0, 1.5, "1"), layer(2, 1.5, 8, "3")}));
  s.holes.push_back(hole("JT3", "K12+550 右15m", "123.0", 5,
                         {layer(1, 0, 2, "1"), layer(2, 2, 3, ""), layer(3, 3, 5, "3")}));
  SiteHole refused = hole("JT4", "路基中心", "122.0", 4, {});
  refused.refused = true;
  s.holes.push_back(refused);
  return s;
}

PsCurves curves(const Site& s) {
  PsCurves c;
  for (const SiteHole& h : s.holes) {
    std::vector<double> ps;
    for (int k = 1; k <= 10 * h.depth; ++k) ps.push_back(0.5 + 0.05 * k);
    c.push_back(ps);
  }
  return c;
}

RecordingCanvas drawn(const Site& s, const ProfileSheet& sheet) {
  RecordingCanvas c;
  drawProfile(s, curves(s), sheet, "2027-01-01", c);
  return c;
}

bool hasLine(const RecordingCanvas& c, double x1, double y1, double x2, double y2) {
  for (const CanvasOp& op : c.ofType(CanvasOp::Type::Line)) {
    auto at = [](double a, double b) { return std::fabs(a - b) < kTol; };
    if ((at(op.x1, x1) && at(op.y1, y1) && at(op.x2, x2) && at(op.y2, y2)) ||
        (at(op.x1, x2) && at(op.y1, y2) && at(op.x2, x1) && at(op.y2, y1)))
      return true;
  }
  return false;
}

struct Segment {
  double x1, y1, x2, y2;
};
// Each segment drawn (present) or none of them (absent).
void expectLines(const RecordingCanvas& c, const std::vector<Segment>& lines, bool present = true) {
  for (const Segment& l : lines)
    EXPECT_EQ(hasLine(c, l.x1, l.y1, l.x2, l.y2), present)
        << "(" << l.x1 << ", " << l.y1 << ") to (" << l.x2 << ", " << l.y2 << ")";
}

bool hasText(const RecordingCanvas& c, const std::string& t) {
  for (const CanvasOp& op : c.texts())
    if (op.text == t) return true;
  return false;
}

// The recording canvas's documented metrics: a GBK column is half an em.
struct Rect {
  double x1, y1, x2, y2;
};
Rect rectOf(const CanvasOp& op) {
  const double em = op.fontSize * 25.4 / 72;
  const double w = static_cast<double>(utf8ToGbk(op.text).size()) * em / 2;
  return {op.x1, op.y1, op.x1 + w, op.y1 + em};
}

void expectOnPaperAndApart(const RecordingCanvas& c, double width, double height) {
  for (const CanvasOp& op : c.ops) {
    if (op.type != CanvasOp::Type::Line && op.type != CanvasOp::Type::Box &&
        op.type != CanvasOp::Type::Text)
      continue;
    const Rect r = op.type == CanvasOp::Type::Text
                       ? rectOf(op)
                       : Rect{std::min(op.x1, op.x2), std::min(op.y1, op.y2),
                              std::max(op.x1, op.x2), std::max(op.y1, op.y2)};
    EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= width && r.y2 <= height)
        << op.text << " at (" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
  }
  const auto texts = c.texts();
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Rect a = rectOf(texts[i]), b = rectOf(texts[j]);
      const bool apart =
          a.x2 <= b.x1 + kTol || b.x2 <= a.x1 + kTol || a.y2 <= b.y1 + kTol || b.y2 <= a.y1 + kTol;
      EXPECT_TRUE(apart) << "\"" << texts[i].text << "\" over \"" << texts[j].text << "\"";
    }
}

TEST(Profile, ScalesFitTheA3SheetAtOfficeScales) {
  const ProfileSheet sheet = layoutProfile(route(), {});
  // 300 m of route in 333.5 mm: 1:1000; 9 m of elevation in 203 mm: 1:50.
  EXPECT_EQ(sheet.hscale, 1000);
  EXPECT_EQ(sheet.vscale, 50);
  EXPECT_DOUBLE_EQ(sheet.width, 420);
  EXPECT_DOUBLE_EQ(sheet.height, 297);
  ASSERT_EQ(sheet.x.size(), 4u);
  // A column every 100 m is 100 mm apart; JT4 follows at the mean spacing.
  EXPECT_NEAR(sheet.x[0], 37, kTol);
  EXPECT_NEAR(sheet.x[1], 137, kTol);
  EXPECT_NEAR(sheet.x[2], 237, kTol);
  EXPECT_NEAR(sheet.x[3], 337, kTol);
  EXPECT_EQ(officeScale(44.3), 50);
  EXPECT_EQ(officeScale(599.7), 1000);
  EXPECT_EQ(officeScale(1000), 1000);
  EXPECT_EQ(officeScale(1001), 2000);
  EXPECT_EQ(officeScale(2500), 5000);
}

TEST(Profile, BoundariesJoinHoleToHoleWhereTheScalesPutThem) {
  const Site s = route();
  const RecordingCanvas c = drawn(s, layoutProfile(s, {}));
  // 1:50 vertical from elevation 125 at y = 35: 20 mm a metre. From column
  // edge to column edge: ① bottom, JT2 at 1.5 m (122.5, y 85) to JT3 at
  // 2.0 m (121.0, y 115); ③ top, JT2 1.5 m to JT3 3.0 m (120.0, y 135);
  // ③ bottom, 116 (y 215) to 118 (y 175).
  expectLines(c, {{138.5, 85, 235.5, 115}, {138.5, 85, 235.5, 135}, {138.5, 215, 235.5, 175}});
  // The columns from collar to bottom.
  bool column = false;
  for (const CanvasOp& op : c.ofType(CanvasOp::Type::Box))
    column |= std::fabs(op.x1 - 135.5) < kTol && std::fabs(op.y1 - 55) < kTol &&
              std::fabs(op.x2 - 138.5) < kTol && std::fabs(op.y2 - 215) < kTol;
  EXPECT_TRUE(column);
  // The uncoded layer of JT3: short ticks at its hole only.
  expectLines(c, {{234, 115, 240, 115}, {234, 135, 240, 135}});
  for (const CanvasOp& op : c.ofType(CanvasOp::Type::Line))
    EXPECT_FALSE(std::fabs(op.y1 - 115) < kTol && op.x1 < 230 && op.x2 > 240 &&
                 std::fabs(op.y2 - 115) < kTol);
  // The refused JT4 is drawn without layers: nothing joins JT3 to it.
  for (const CanvasOp& op : c.ofType(CanvasOp::Type::Line))
    EXPECT_FALSE(std::max(op.x1, op.x2) > 300 && std::min(op.x1, op.x2) < 238.5 && op.y1 > 40 &&
                 op.y1 < 216 && op.y2 > 40 && op.y2 < 216)
        << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2;
}

TEST(Profile, ALayerTheNextHoleLacksPinchesOutMidway) {
  const Site s = route();
  const RecordingCanvas c = drawn(s, layoutProfile(s, {}));
  // ② of JT1 (1.2 to 4.0 m: y 59 to 115) closes halfway to JT2 (x 87), at
  // the middle of its thickness; ① bottom and ③ top of JT2 start there.
  expectLines(c, {{38.5, 59, 87, 87}, {38.5, 115, 87, 87}, {87, 87, 135.5, 85}});
  expectLines(c, {{38.5, 59, 135.5, 85}, {38.5, 115, 135.5, 85}}, false);
}

TEST(Profile, TextsOfHolesAxesAndTitleBlock) {
  const Site s = route();
  const ProfileSheet sheet = layoutProfile(s, {});
  const RecordingCanvas c = drawn(s, sheet);
  for (const char* t : {"JT1",
                        "JT2",
                        "JT3",
                        "JT4",
                        "左20m",
                        "右15m",
                        "无里程",
                        "6.0m",
                        "8.0m",
                        "K12+350",
                        "K12+450",
                        "K12+550",
                        "K12+650",
                        "①",
                        "③",
                        "125.0",
                        "116.0",
                        "静力触探剖面图",
                        "K12～K13段路基",
                        "水平比例尺 1:1000",
                        "竖向比例尺 1:50",
                        "资料整理：王工  资料复核：李工  日期：2027-01-01"})
    EXPECT_TRUE(hasText(c, t)) << t;
  // The notes name the hole without a chainage and the refused layering.
  EXPECT_TRUE(hasText(c, "1. JT4 无里程，按平均孔距排在 K12+650"));
  EXPECT_TRUE(hasText(c, "2. JT4 的分层未被接受，不画分层"));
  // The hole number 12 mm above the collar, centred on the column.
  const CanvasOp& number = c.findText("JT2");
  EXPECT_NEAR(number.y1, 55 - 12, kTol);
  EXPECT_NEAR(rectOf(number).x1 + rectOf(number).x2, 2 * 137, kTol);
  expectOnPaperAndApart(c, sheet.width, sheet.height);
}

TEST(Profile, HolesAtOneChainageStandSideBySide) {
  Site s;
  s.holes.push_back(hole("A", "K1+100 左10m", "10", 5, {layer(1, 0, 5, "1")}));
  s.holes.push_back(hole("B", "K1+100 右10m", "10", 5, {layer(1, 0, 5, "1")}));
  s.holes.push_back(hole("C", "K1+300", "10", 5, {layer(1, 0, 5, "1")}));
  const ProfileSheet sheet = layoutProfile(s, {});
  ASSERT_EQ(sheet.x.size(), 3u);
  // B beside A by a curve's room (20 mm curve and 10 mm apart), C at its chainage.
  EXPECT_NEAR(sheet.x[1] - sheet.x[0], 30, kTol);
  EXPECT_NEAR(sheet.x[2] - sheet.x[0], 200.0 * 1000 / sheet.hscale, kTol);
  const RecordingCanvas c = drawn(s, sheet);
  EXPECT_NEAR(rectOf(c.findText("B")).x1 - rectOf(c.findText("A")).x1, 30, kTol);
  expectOnPaperAndApart(c, sheet.width, sheet.height);
}

// A route thousands of kilometres long (a chainage mistyped) is drawn at the
// largest office scale with its holes side by side, on the paper, and the
// notes say so; the scale never runs past what a sheet can show.
TEST(Profile, ARouteTooLongForAnyOfficeScaleIsDrawnAtTheLargestAndTold) {
  EXPECT_EQ(officeScale(1e8), kLargestOfficeScale);
  EXPECT_EQ(officeScale(1e12), kLargestOfficeScale);
  for (const char* far : {"K5000+000", "K5000000+000"}) {
    Site s;
    s.holes.push_back(hole("A", "K0+000", "10", 5, {layer(1, 0, 5, "1")}));
    s.holes.push_back(hole("B", "K0+100", "10", 5, {layer(1, 0, 5, "1")}));
    s.holes.push_back(hole("C", far, "10", 5, {layer(1, 0, 5, "1")}));
    for (const ProfilePaper paper : {ProfilePaper::A3, ProfilePaper::A4, ProfilePaper::Long}) {
      SCOPED_TRACE(std::string(far) + " paper " + std::to_string(static_cast<int>(paper)));
      ProfileOptions o;
      o.paper = paper;
      const ProfileSheet sheet = layoutProfile(s, o);
      EXPECT_EQ(sheet.hscale, kLargestOfficeScale);
      EXPECT_LT(sheet.width, 2 * 420.0);
      const RecordingCanvas c = drawn(s, sheet);
      const std::string km = far == std::string("K5000+000") ? "5000" : "5000000";
      // Cut at the room of the notes on A4.
      const std::string note =
          "1. 里程跨度 " + km + " km，最大比例 1:100000 也放不下，各孔等距排列";
      const std::vector<CanvasOp> texts = c.texts();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const CanvasOp& op) {
        std::string shown = op.text;
        if (shown.ends_with("…")) shown.resize(shown.size() - std::string("…").size());
        return shown.size() > 30 && note.rfind(shown, 0) == 0;
      })) << note;
      EXPECT_TRUE(hasText(c, "水平比例尺 1:100000"));
      expectOnPaperAndApart(c, sheet.width, sheet.height);
    }
  }
  // Collars kilometres apart: the largest vertical scale, told, not sought
  // for ever.
  Site high;
  high.holes.push_back(hole("A", "K0+000", "10", 5, {layer(1, 0, 5, "1")}));
  high.holes.push_back(hole("B", "K0+100", "1000000", 5, {layer(1, 0, 5, "1")}));
  const ProfileSheet sheet = layoutProfile(high, {});
  EXPECT_EQ(sheet.vscale, kLargestOfficeScale);
  EXPECT_TRUE(hasText(drawn(high, sheet),
                      "1. 高程相差过大（5 至 1000000 m），按最大的竖向比例 1:100000 也放不下"));
}

TEST(Profile, ManyHolesStayOnTheirPaper) {
  // Sixty holes 20 m apart on A4, the same on a long sheet and its A3 pages.
  Site s;
  for (int i = 0; i < 60; ++i)
    s.holes.push_back(hole("Z" + std::to_string(i + 1), "K1+" + std::to_string(100 + 20 * i),
                           std::to_string(100 + i % 5), 6 + i % 4,
                           {layer(1, 0, 2, "1"), layer(2, 2, 6, i % 3 ? "2-1" : "")}));
  ProfileOptions a4;
  a4.paper = ProfilePaper::A4;
  const ProfileSheet small = layoutProfile(s, a4);
  RecordingCanvas c;
  drawProfile(s, curves(s), small, "2027-01-01", c);
  for (const CanvasOp& op : c.ops)
    EXPECT_TRUE(op.x1 >= 0 && op.x2 <= 297 && op.y1 >= 0 && op.y2 <= 210) << op.text;

  ProfileOptions longSheet;
  longSheet.paper = ProfilePaper::Long;
  const ProfileSheet sheet = layoutProfile(s, longSheet);
  // 20 m spacing at 1:500 is 40 mm a hole: the sheet grows with the route.
  EXPECT_EQ(sheet.hscale, 500);
  EXPECT_GT(sheet.width, 59 * 40.0);
  EXPECT_NEAR(sheet.x[1] - sheet.x[0], 40, kTol);
  RecordingCanvas whole;
  drawProfile(s, curves(s), sheet, "2027-01-01", whole);
  expectOnPaperAndApart(whole, sheet.width, sheet.height);
  const int pages = printerPages(sheet);
  EXPECT_EQ(pages, static_cast<int>(std::ceil(sheet.width / 420)));
  std::size_t texts = 0;
  for (int p = 0; p < pages; ++p) {
    RecordingCanvas page;
    drawProfilePage(s, curves(s), sheet, "2027-01-01", page, p);
    texts += page.texts().size();
    for (const CanvasOp& op : page.ops)
      EXPECT_TRUE(op.x1 >= -kTol && op.x1 <= 420 + kTol && op.x2 >= -kTol && op.x2 <= 420 + kTol)
          << "page " << p << " " << op.x1 << " " << op.x2;
  }
  // Every text of the long sheet is on one of the pages.
  EXPECT_EQ(texts, whole.texts().size());
}

TEST(Profile, ScalesTheUserAsksForUnlessTheyDoNotFit) {
  const Site s = route();
  ProfileOptions o;
  o.hscale = 2000;
  o.vscale = 100;
  const ProfileSheet fits = layoutProfile(s, o);
  EXPECT_EQ(fits.hscale, 2000);
  EXPECT_EQ(fits.vscale, 100);
  EXPECT_NEAR(fits.x[1] - fits.x[0], 50, kTol);
  o.hscale = 200;
  o.vscale = 10;
  const ProfileSheet refit = layoutProfile(s, o);
  EXPECT_EQ(refit.hscale, 1000);
  EXPECT_EQ(refit.vscale, 50);
  const RecordingCanvas c = drawn(s, refit);
  EXPECT_TRUE(hasText(c, "4. 水平比例 1:200 放不下，改为 1:1000"));
  EXPECT_TRUE(hasText(c, "3. 竖向比例 1:10 放不下，改为 1:50"));
}

TEST(Profile, NoHoleAtAllIsTheOnlyThingThatStopsIt) {
  const Site empty;
  const RecordingCanvas c = drawn(empty, layoutProfile(empty, {}));
  EXPECT_TRUE(hasText(c, kNoHoles));
  // Elevations that are text and holes in reverse order still draw, noted.
  Site s;
  s.holes.push_back(hole("B", "K1+200", "高程不详", 3, {layer(1, 0, 3, "1")}));
  s.holes.push_back(hole("A", "K1+100", "10", 3, {layer(1, 0, 3, "1")}));
  const ProfileSheet sheet = layoutProfile(s, {});
  const RecordingCanvas d = drawn(s, sheet);
  EXPECT_TRUE(hasText(d, "1. B 的孔口标高“高程不详”不是数字，按 0 m 绘制"));
  EXPECT_TRUE(hasText(d, "2. 里程不按孔序递增（A K1+100 在 B K1+200 之后），已按里程排序"));
  EXPECT_LT(d.findText("A").x1, d.findText("B").x1);
  expectOnPaperAndApart(d, sheet.width, sheet.height);
}

struct Pt {
  double x, y;
};
using Polygon = std::vector<Pt>;

double distance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Inside the polygon or on its outline, to kTol.
bool within(const Polygon& poly, Pt p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    if (distance(p, a, b) <= kTol) return true;
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

// Whether the segment runs through the inside of the rectangle (its edge
// touched is not enough): Liang-Barsky against the rectangle shrunk by kTol.
bool crosses(const CanvasOp& l, const Rect& r) {
  double t0 = 0, t1 = 1;
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {l.x1 - (r.x1 + kTol), (r.x2 - kTol) - l.x1, l.y1 - (r.y1 + kTol),
                      (r.y2 - kTol) - l.y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 < t1;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x1 < b.x2 - kTol && b.x1 < a.x2 - kTol && a.y1 < b.y2 - kTol && b.y1 < a.y2 - kTol;
}

// The lines a drawing has that the same drawing without fills has not.
std::vector<CanvasOp> addedLines(const RecordingCanvas& with, const RecordingCanvas& without) {
  std::vector<CanvasOp> out;
  for (const CanvasOp& op : with.ofType(CanvasOp::Type::Line))
    if (!hasLine(without, op.x1, op.y1, op.x2, op.y2)) out.push_back(op);
  return out;
}

constexpr double kFootTop = 297 - 10 - 34;  // the foot band of an A3 sheet

TEST(Profile, HatchesStayInsideTheirLayerAndLeaveItsCodeClear) {
  const Site s = route();
  // ③ from JT1 to JT2: its top goes round ②'s wedge, a concave five-sided
  // bay; from JT2 to JT3 four corners. ② of JT1 pinches out: its triangle.
  const std::vector<Polygon> third = {
      {{38.5, 115}, {87, 87}, {135.5, 85}, {135.5, 215}, {38.5, 155}},
      {{138.5, 85}, {235.5, 135}, {235.5, 175}, {138.5, 215}}};
  const std::vector<Polygon> wedge = {{{38.5, 59}, {87, 87}, {38.5, 115}}};
  const RecordingCanvas plain = drawn(s, layoutProfile(s, {}));
  for (int kind = 1; kind < static_cast<int>(hatchNames().size()); ++kind)
    for (const auto& [code, bays] : {std::pair{"3", third}, std::pair{"2", wedge}}) {
      const std::string what = std::string("code ") + code + " " + hatchNames()[kind];
      ProfileOptions o;
      o.fills = {{code, kind}};
      const RecordingCanvas c = drawn(s, layoutProfile(s, o));
      std::vector<int> strokes(bays.size());
      for (const CanvasOp& l : addedLines(c, plain)) {
        if (std::max(l.y1, l.y2) >= kFootTop) continue;  // the legend
        const Pt ends[] = {{l.x1, l.y1}, {l.x2, l.y2}, {(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2}};
        bool in = false;
        for (std::size_t b = 0; b < bays.size() && !in; ++b)
          if (std::all_of(std::begin(ends), std::end(ends),
                          [&](Pt p) { return within(bays[b], p); })) {
            in = true;
            ++strokes[b];
          }
        EXPECT_TRUE(in) << what << ": (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2
                        << ") outside its layer";
        for (const CanvasOp& t : c.texts())
          EXPECT_FALSE(crosses(l, rectOf(t))) << what << " over \"" << t.text << "\"";
      }
      for (std::size_t b = 0; b < bays.size(); ++b)
        EXPECT_GE(strokes[b], 8) << what << ": bay " << b << " left unfilled";
    }
}

// Each legend's caption, entries and swatches apart from one another and
// from everything else drawn, on A3 with many notes, on A4, and on every A3
// page of a long sheet.
void expectLegendsApart(const RecordingCanvas& c, const ProfileSheet& sheet, int legends,
                        const std::string& what) {
  std::vector<std::string> entries;
  for (const std::string& code : sheet.legend) entries.push_back(circledCode(code));
  std::vector<Rect> items, others;
  std::vector<CanvasOp> otherLines;
  std::map<std::string, int> shown;
  for (const CanvasOp& op : c.ops) {
    const bool foot = op.y1 >= sheet.height - 10 - 34 && op.y1 < sheet.height;
    if (op.type == CanvasOp::Type::Text) {
      const bool entry = foot && (op.text == "图例" || std::find(entries.begin(), entries.end(),
                                                                 op.text) != entries.end());
      (entry ? items : others).push_back(rectOf(op));
      if (entry) ++shown[op.text];
    } else if (op.type == CanvasOp::Type::Box && foot && std::fabs(op.x2 - op.x1 - 9) < kTol &&
               std::fabs(op.y2 - op.y1 - 4) < kTol) {
      items.push_back({op.x1, op.y1, op.x2, op.y2});
    } else if (op.type == CanvasOp::Type::Line || op.type == CanvasOp::Type::Box) {
      otherLines.push_back(op);
    }
  }
  EXPECT_EQ(shown["图例"], legends) << what;
  for (const std::string& e : entries) EXPECT_EQ(shown[e], legends) << what << " " << e;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j)
      EXPECT_FALSE(overlap(items[i], items[j])) << what << ": legend items " << i << ", " << j;
    for (const Rect& o : others)
      EXPECT_FALSE(overlap(items[i], o)) << what << ": legend item " << i << " over a text";
    for (const CanvasOp& l : otherLines) {
      // The hatch of a swatch lies inside it.
      const bool ownHatch = l.type == CanvasOp::Type::Line && l.x1 >= items[i].x1 - kTol &&
                            l.x2 <= items[i].x2 + kTol &&
                            std::min(l.y1, l.y2) >= items[i].y1 - kTol &&
                            std::max(l.y1, l.y2) <= items[i].y2 + kTol;
      if (ownHatch) continue;
      const bool hit = l.type == CanvasOp::Type::Box
                           ? overlap(items[i], {std::min(l.x1, l.x2), std::min(l.y1, l.y2),
                                                std::max(l.x1, l.x2), std::max(l.y1, l.y2)}) &&
                                 !(items[i].x1 > std::min(l.x1, l.x2) + kTol &&
                                   items[i].x2 < std::max(l.x1, l.x2) - kTol &&
                                   items[i].y1 > std::min(l.y1, l.y2) + kTol &&
                                   items[i].y2 < std::max(l.y1, l.y2) - kTol)
                           : crosses(l, items[i]);
      EXPECT_FALSE(hit) << what << ": legend item " << i << " at (" << items[i].x1 << ", "
                        << items[i].y1 << ") under a line (" << l.x1 << ", " << l.y1 << ")-("
                        << l.x2 << ", " << l.y2 << ")";
    }
  }
}

TEST(Profile, TheLegendOverlapsNothingOnEveryPage) {
  const Site s = route();
  ProfileOptions o;
  o.fills = {{"1", 1}, {"2", 3}, {"3", 5}};
  o.hscale = 200;  // two more notes: the scales do not fit
  o.vscale = 10;
  ProfileSheet a3 = layoutProfile(s, o);
  EXPECT_EQ(a3.legend, (std::vector<std::string>{"1", "2", "3"}));
  // A note long enough to reach the legend is cut before it.
  a3.notes.push_back(std::string(200, 'N'));
  expectLegendsApart(drawn(s, a3), a3, 1, "A3");
  // A4 with five codes: two columns in the narrower foot band.
  Site five = s;
  five.holes[0].layers[0].code = "5";
  five.holes[2].layers[1].code = "4";
  o.paper = ProfilePaper::A4;
  o.hscale = 5000;  // a long scale bar: the legend meets it first
  o.vscale.reset();
  const ProfileSheet a4 = layoutProfile(five, o);
  EXPECT_EQ(a4.legend.size(), 5u);
  RecordingCanvas small;
  drawProfile(five, curves(five), a4, "2027-01-01", small);
  expectLegendsApart(small, a4, 1, "A4");

  // No fill chosen: no legend, and a fill of a code not drawn makes none.
  o.fills = {{"9", 2}};
  EXPECT_TRUE(layoutProfile(s, o).legend.empty());

  Site many;
  for (int i = 0; i < 30; ++i)
    many.holes.push_back(hole("Z" + std::to_string(i + 1), "K1+" + std::to_string(100 + 20 * i),
                              "100", 6, {layer(1, 0, 2, "1"), layer(2, 2, 6, i % 3 ? "2-1" : "")}));
  ProfileOptions l;
  l.paper = ProfilePaper::Long;
  l.fills = {{"2-1", 6}};
  const ProfileSheet sheet = layoutProfile(many, l);
  const int pages = printerPages(sheet);
  ASSERT_GE(pages, 3);
  EXPECT_DOUBLE_EQ(sheet.width, pages * 420.0) << "the last page is a whole one";
  for (int p = 0; p < pages; ++p) {
    RecordingCanvas page;
    drawProfilePage(many, curves(many), sheet, "2027-01-01", page, p);
    expectLegendsApart(page, sheet, 1, "page " + std::to_string(p + 1));
  }
}

}  // namespace
}  // namespace kv::site
