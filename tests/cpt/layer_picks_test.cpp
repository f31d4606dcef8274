// Picking the layering on the curve preview, the suggestion drawn on it, and
// the layer statistics shown on the screen.
#include <gmock/gmock.h>

#include "cpt/controls.h"
#include "cpt/layer_picks.h"
#include "cpt/layering.h"
#include "cpt_fixture.h"
#include "cptchart/chart.h"

namespace kv::cpt::testing {
namespace {

using ::testing::ElementsAreArray;

// A hole of 6.0 m: 1.00 and 1.20 MPa in turn down to 3.0 m, then 4.00 MPa.
class Picks : public CptFixture {
 protected:
  void SetUp() override {
    CptFixture::SetUp();
    std::vector<std::string> lines{"A,B,C", "JT5,K1+200,D,E,6.0,1", "0,0,0,0,0,0,0"};
    for (int m = 0; m < 6; ++m) {
      std::string l;
      for (int j = 1; j <= 10; ++j) {
        const int tenth = 10 * m + j;
        l += (j > 1 ? "," : "") + std::string(tenth > 30 ? "400" : tenth % 2 ? "100" : "120");
      }
      lines.push_back(l);
    }
    start();
    open(put("P.DAT", lines));
  }
  // "开始计算、绘图" at display scale `scale`, the layering box worked through `steps`.
  void pick(std::vector<PickStep> steps, const std::string& scale = "1", bool accept = true) {
    d.input(scale).layering(std::move(steps), accept);
    form().click(cpt::ctl::cmdBegin_calculate);
  }
  std::vector<double> depths() {
    std::vector<double> v;
    for (int k = 1; k <= st().LayerCount.num(); ++k) v.push_back(st().LayerDepth[k].num());
    return v;
  }
  const ShownPrompt& layeringBox() { return d.shown.at(2); }
  // The lines the preview drew across the plot at depth `depth`.
  std::vector<CanvasOp> boundaryLines(const std::vector<CanvasOp>& ops, double k, double depth) {
    const cptchart::PreviewScale p{k};
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : ops)
      if (op.type == CanvasOp::Type::Line && std::abs(op.y1 - p.y(depth)) < 1e-9 &&
          std::abs(op.y2 - op.y1) < 1e-9 && std::abs(op.x1 - p.left()) < 1e-9 &&
          std::abs(op.x2 - p.right()) < 1e-9)
        out.push_back(op);
    return out;
  }
};

TEST_F(Picks, ClicksOnThePreviewSetAndRemoveBoundaries) {
  const cptchart::PreviewScale p{1};
  const double x = 30;  // over the curve
  struct Step {
    PickStep step;
    const char* text;  // the box's text after it
  };
  const Step steps[] = {
      {PickStep::at(x, p.y(2.04)), "2,2,6"},                // to the nearest tenth
      {PickStep::at(x, p.y(4.46)), "3,2,4.5,6"},            // the hole depth stays last
      {PickStep::at(x, p.y(2.0) + 0.6), "2,4.5,6"},         // on a boundary: removed
      {PickStep::at(x, p.y(6.0)), "2,4.5,6"},               // the bottom set by the user
      {PickStep::at(x, p.y(6.3)), "2,4.5,6"},               // below the hole: nothing
      {PickStep::at(x, p.y(-0.2)), "2,4.5,6"},              // above it: nothing
      {PickStep::at(p.right() + 20, p.y(1.0)), "2,4.5,6"},  // beside the plot: nothing
      {PickStep::typed("3,1,2,5"), "3,1,2,5"},              // typing still works
      {PickStep::at(x, p.y(3.0)), "5,1,2,3,5,6"},           // and the picks go on from it
      {PickStep::at(x, p.y(5.0)), "4,1,2,3,6"},             // a typed one removed
      {PickStep::at(x, p.y(1.0)), "3,2,3,6"},
  };
  std::vector<PickStep> script;
  for (const Step& s : steps) script.push_back(s.step);
  pick(script);
  ASSERT_EQ(layeringBox().texts.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(layeringBox().texts[i], steps[i].text) << "step " << i;
  EXPECT_EQ(layeringBox().title, "分层情况输入框---按Ps值");
  EXPECT_EQ(layeringBox().defaultText, "");
  EXPECT_THAT(depths(), ElementsAreArray({2.0, 3.0, 6.0}));
}

TEST_F(Picks, PreviewShowsTheSuggestionAndThePicks) {
  // The display scale counts: at 2 every click lies half as far down.
  const cptchart::PreviewScale p{2};
  screen.setFontBold(true);  // the window's bold face, as its view sets it
  pick({PickStep::at(10, p.y(1.5))}, "2", false);
  // Cancelled: one layer down to the hole depth, as an empty answer.
  EXPECT_THAT(depths(), ElementsAreArray({6.0}));
  EXPECT_EQ(layeringBox().texts, std::vector<std::string>{"2,1.5,6"});

  // What the preview showed when the box closed: the preview drawn again
  // after the click, so from its last clearing up to the chart's.
  std::vector<CanvasOp> preview;
  bool inChart = false;
  for (const CanvasOp& op : screen.ops) {
    if (op.type == CanvasOp::Type::Cls) {
      if (!preview.empty()) inChart = boundaryLines(preview, 2, 1.5).size() == 1;
      if (inChart) break;
      preview.clear();
      continue;
    }
    preview.push_back(op);
  }
  ASSERT_TRUE(inChart) << "the click drew its boundary";
  const auto suggested = boundaryLines(preview, 2, 3.0);
  ASSERT_EQ(suggested.size(), 1u);
  EXPECT_TRUE(suggested[0].dashed);
  EXPECT_FALSE(boundaryLines(preview, 2, 1.5)[0].dashed);
  std::vector<std::string> texts;
  std::vector<bool> bold;
  for (const CanvasOp& op : preview) {
    if (op.type != CanvasOp::Type::Text || op.x1 <= p.right()) continue;
    texts.push_back(op.text);
    bold.push_back(op.fontBold);
  }
  EXPECT_THAT(texts,
              ElementsAreArray({"3.0", "1.5", "建议分层：2,3,6", "按F2键把建议分层填入输入框",
                                "单击曲线图：加一条分层线；单击分层线：去掉它"}));
  // The hint lines in the regular weight; the depths keep the window's bold.
  EXPECT_THAT(bold, ElementsAreArray({true, true, false, false, false}));
  // The chart after it keeps the preview's font size for its first line.
  EXPECT_EQ(screen.findText("Velmora").fontSize, 6);
}

// Beside the preview: the interbedded layer of the suggestion flagged, and the
// suggestion drawn anew at another detail.
TEST(PreviewHint, FlagsInterbedsAndFollowsTheDetail) {
  CptState s;
  s.HoleDepth = Value(7.0);
  // Clay, 3 m of sand with 0.3 m of clay in it, clay; a 0.4 m lens in the lower clay.
  for (int k = 1; k <= 70; ++k)
    s.PsSeries[k] = Value(k <= 20             ? 80
                          : k <= 50           ? (k > 32 && k <= 35 ? 40 : 1000)
                          : k > 60 && k <= 64 ? 400
                                              : 80);
  RecordingCanvas c;
  PreviewPicks picks(s, c, 1);
  picks.drawMarks();
  auto hints = [&] {
    std::vector<std::string> out;
    for (const CanvasOp& op : c.texts())
      if (op.text.rfind("建议分层", 0) == 0 || op.text.rfind("夹层", 0) == 0)
        out.push_back(op.text);
    c.ops.clear();
    return out;
  };
  EXPECT_THAT(hints(), ElementsAreArray({"建议分层：5,2,5,6,6.4,7", "夹层？第2层（2.0～5.0 m）"}));
  // 粗 takes 0.6 m at least; a box holding a text of its own keeps it.
  EXPECT_EQ(picks.chooseDetail(0, "2,3,7"), "2,3,7");
  const auto coarse = hints();
  ASSERT_FALSE(coarse.empty());
  EXPECT_NE(coarse[0], "建议分层：5,2,5,6,6.4,7");
  EXPECT_EQ(picks.chooseDetail(1, coarse[0].substr(std::string("建议分层：").size())),
            "5,2,5,6,6.4,7");
}

// A depth a rounding error short of 6.1 m: the picks and the suggestion count
// the tenth at 6.1 m as the hole's, the layer mean (as the curve of the chart
// and the sheet) stops at 6.0 m.
TEST(PreviewPicks, DepthJustShortOfATenth) {
  CptState s;
  s.HoleDepth = Value(6.09999999999);
  for (int k = 1; k <= 60; ++k) s.PsSeries[k] = Value(100);
  s.PsSeries[61] = Value(1000);
  RecordingCanvas c;
  PreviewPicks picks(s, c, 1);
  const cptchart::PreviewScale p{1};
  EXPECT_EQ(picks.click(30, p.y(6.2), ""), "");
  EXPECT_EQ(picks.click(30, p.y(6.1), ""), "1,6.1");
  EXPECT_EQ(picks.click(30, p.y(3.0), "1,6.1"), "2,3,6.1");

  ASSERT_TRUE(setLayering(s, "").accepted);
  layerMeans(s);
  EXPECT_EQ(s.LayerPs[1].num(), 10);  // 6000 / 610, not 7000 / 610
}

// A typed text is drawn as the picks at the next click, even one that picks nothing.
TEST_F(Picks, TypedBoundariesAreDrawnAtTheNextClick) {
  const cptchart::PreviewScale p{1};
  pick({PickStep::typed("2,2.5,6"), PickStep::at(p.right() + 20, p.y(1.0))});
  EXPECT_EQ(layeringBox().texts.back(), "2,2.5,6");
  std::size_t lastPreview = 0;  // the preview's last clearing before the chart's
  for (std::size_t i = 0; i < screen.ops.size(); ++i)
    if (screen.ops[i].type == CanvasOp::Type::Cls && i + 1 < screen.ops.size() &&
        screen.ops[i + 1].text != "Velmora")
      lastPreview = i;
  const std::vector<CanvasOp> preview(screen.ops.begin() + static_cast<long>(lastPreview),
                                      screen.ops.end());
  ASSERT_EQ(boundaryLines(preview, 1, 2.5).size(), 1u);
  EXPECT_FALSE(boundaryLines(preview, 1, 2.5)[0].dashed);
}

TEST_F(Picks, SuggestionKeyAndTypedTextWin) {
  const cptchart::PreviewScale p{1};
  // The suggestion replaces the picks, and clicks go on from it.
  pick({PickStep::at(30, p.y(1.0)), PickStep::suggested(), PickStep::at(30, p.y(1.5))});
  EXPECT_EQ(layeringBox().texts, (std::vector<std::string>{"2,1,6", "2,3,6", "3,1.5,3,6"}));
  EXPECT_THAT(depths(), ElementsAreArray({1.5, 3.0, 6.0}));

  pick({PickStep::at(30, p.y(1.0)), PickStep::typed("2,2.5,6")});
  EXPECT_THAT(depths(), ElementsAreArray({2.5, 6.0}));
}

TEST_F(Picks, AskedAgainTheBoxStartsEmpty) {
  const cptchart::PreviewScale p{1};
  d.input("1").layering({PickStep::typed("3")});
  d.message(Answer::OK, "数据不够....\r\r重来......");
  d.layering({PickStep::at(30, p.y(4.0))});
  form().click(cpt::ctl::cmdBegin_calculate);
  EXPECT_EQ(d.shown.at(4).texts, std::vector<std::string>{"2,4,6"});
  EXPECT_THAT(depths(), ElementsAreArray({4.0, 6.0}));
}

// 1.00 and 1.20 in turn: mean 1.10, deviations of 0.10, sd sqrt(30 x 0.01 / 29)
// = 0.1017, cv 0.0925; then 4.00 throughout.
const char* const kStatistics[] = {
    "层号\t深度(m)\t读数个数\t平均值(MPa)\t标准差(MPa)\t变异系数\t最小值(MPa)\t最大值(MPa)\n",
    "1\t0.0～3.0\t30\t1.10\t0.10\t0.092\t1.00\t1.20\n",
    "2\t3.0～6.0\t30\t4.00\t0.00\t0.000\t4.00\t4.00\n"};

TEST_F(Picks, StatisticsTableFromTheMenu) {
  d.message(Answer::OK, "本孔还没有分层：请先“开始计算、绘图”，分层后再看分层统计。");
  form().click(cpt::ctl::mnuoption_statistics);

  calculate("2,3,6");
  d.table();
  form().click(cpt::ctl::mnuoption_statistics);
  EXPECT_EQ(d.shown.back().kind, ShownPrompt::Kind::Table);
  EXPECT_EQ(d.shown.back().title, "分层统计：钻孔JT5");
  EXPECT_EQ(d.shown.back().text, std::string(kStatistics[0]) + kStatistics[1] + kStatistics[2]);
  EXPECT_EQ(d.pending(), 0u);
}

TEST_F(Picks, StatisticsTooltipOverEachBandOfTheChart) {
  calculate("2,3,6");
  const auto tips = screen.ofType(CanvasOp::Type::ToolTip);
  ASSERT_EQ(tips.size(), 2u);
  constexpr double k = 1.5;
  // Across the table, from the heading rule (then the layer above) to the layer's bottom.
  EXPECT_DOUBLE_EQ(tips[0].x1, 10 / k);
  EXPECT_DOUBLE_EQ(tips[0].x2, 180 / k);
  EXPECT_DOUBLE_EQ(tips[0].y1, 20 / k);
  EXPECT_DOUBLE_EQ(tips[0].y2, 25 / k + 15 * 3 / k);
  EXPECT_DOUBLE_EQ(tips[1].y1, tips[0].y2);
  EXPECT_DOUBLE_EQ(tips[1].y2, 25 / k + 15 * 6 / k);
  EXPECT_EQ(tips[0].text,
            "层号：1\n深度(m)：0.0～3.0\n读数个数：30\n平均值(MPa)：1.10\n标准差(MPa)：0.10\n"
            "变异系数：0.092\n最小值(MPa)：1.00\n最大值(MPa)：1.20");
}

}  // namespace
}  // namespace kv::cpt::testing

namespace kv::cpt::testing {
namespace {

// What assistive technology reads of the chart follows the screen: the curve
// preview while the layering is asked, then the hole with every layer's Ps
// (as 分层统计 gives it) and its bearing capacity and modulus as the chart
// shows them, and nothing once the chart is cleared.
TEST_F(Picks, ChartDescriptionStatesTheHoleAndEachLayer) {
  EXPECT_EQ(form().surfaceName, "静力触探成果图");
  EXPECT_EQ(form().surfaceDescription(), "");
  std::string whileAsked;
  d.onMessage = [&](const std::string&) { whileAsked = form().surfaceDescription(); };
  // A layering refused once: the message shows over the preview.
  d.input("1").input("2,3").message().input("2,3,6");
  form().click(cpt::ctl::cmdBegin_calculate);
  EXPECT_EQ(whileAsked, "Ps-H 曲线预览：钻孔JT5（K1+200），孔深 6.0 m，正在输入分层。");
  EXPECT_EQ(form().surfaceDescription(),
            "静力触探成果图：钻孔JT5（K1+200），孔深 6.0 m，分 2 层。"
            "第1层：深度(m) 0.0～3.0，读数个数 30，平均值(MPa) 1.10，标准差(MPa) 0.10，"
            "变异系数 0.092，最小值(MPa) 1.00，最大值(MPa) 1.20，基本承载力(MPa) 0.14，"
            "压缩模量(MPa) 5.4。"
            "第2层：深度(m) 3.0～6.0，读数个数 30，平均值(MPa) 4.00，标准差(MPa) 0.00，"
            "变异系数 0.000，最小值(MPa) 4.00，最大值(MPa) 4.00，基本承载力(MPa) 0.44，"
            "压缩模量(MPa) 16.1。");
  // The bearing capacities and moduli read are those the chart shows.
  std::vector<std::string> drawn;
  for (const CanvasOp& t : screen.texts()) drawn.push_back(Trim(t.text));
  for (const char* v : {"0.14", "5.4", "0.44", "16.1"})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), v), drawn.end()) << v;
  EXPECT_EQ(d.pending(), 0u);

  form().click(cpt::ctl::cmdinit_data);
  EXPECT_EQ(form().surfaceDescription(), "") << "the chart is cleared";
}

}  // namespace
}  // namespace kv::cpt::testing
