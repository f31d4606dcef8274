// Layering answers, layer means and the summary table.
#include <gmock/gmock.h>

#include "cpt/controls.h"
#include "cpt_fixture.h"

namespace kv::cpt::testing {
namespace {

using ::testing::ElementsAreArray;

const char* const kPrompt = "请输入总层数 JJ\r及各层深度 Ｈ(1...JJ)\r\r默认分一层";
const char* const kOrder = "H(K)<H(K-1),错误.....\r\r重来......";
const char* const kTooFew = "数据不够....\r\r重来......";

class Layers : public CptFixture {
 protected:
  // A hole of `depth` metres whose tenth k reads k (PsSeries(k) = k).
  void openHole(const std::string& depth) {
    std::vector<std::string> lines{"A,B,C", "JT3,K1+200,D,E," + depth + ",1",
                                   "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};
    const int tenths = static_cast<int>(RoundEven(Val(depth) * 10));
    for (int i = 0; 10 * i < tenths; ++i) {
      std::string l;
      for (int j = 1; j <= 10 && 10 * i + j <= tenths; ++j)
        l += (j > 1 ? "," : "") + std::to_string(10 * i + j);
      lines.push_back(l);
    }
    start();
    open(put("L.DAT", lines));
  }
  std::vector<double> depths() {
    std::vector<double> v;
    for (int k = 0; k <= st().LayerCount.num(); ++k) v.push_back(st().LayerDepth[k].num());
    return v;
  }
  std::vector<double> means() {
    std::vector<double> v;
    for (int k = 1; k <= st().LayerCount.num(); ++k) v.push_back(st().LayerPs[k].num());
    return v;
  }
};

TEST_F(Layers, CalculationAsksScaleAndLayeringThenDrawsAndEnablesPrinting) {
  openHole("6.0");
  calculate("2,3,6");
  ASSERT_EQ(d.shown.size(), 3u);
  EXPECT_EQ(d.shown[1].title, "显示比例输入框");
  EXPECT_EQ(d.shown[2].text, kPrompt);
  EXPECT_EQ(d.shown[2].title, "分层情况输入框---按Ps值");
  EXPECT_EQ(d.shown[2].defaultText, "");
  EXPECT_THAT(depths(), ElementsAreArray({0.0, 3.0, 6.0}));
  // Int(sum / 300 + 0.5): 1..30 sum to 465, 31..60 to 1365.
  EXPECT_THAT(means(), ElementsAreArray({2.0, 5.0}));
  EXPECT_TRUE(form().at(cpt::ctl::cmdsent_to_printer).enabled);
  EXPECT_TRUE(form().at(cpt::ctl::mnuprinter_sent).enabled);
  EXPECT_FALSE(screen.texts().empty());
}

TEST_F(Layers, AnswersAndTheirMessages) {
  struct Case {
    const char* depth;
    std::vector<std::string> answers;   // asked again after each rejection
    std::vector<std::string> messages;  // in order
    std::vector<double> depths;         // LayerDepth(0..LayerCount)
  };
  const Case cases[] = {
      {"6.0", {"3", "1,6"}, {kTooFew}, {0, 6}},
      {"6.0", {"2,4,3", "1,6"}, {kOrder}, {0, 6}},
      {"6.0", {"2,3,6,5"}, {kOrder}, {0, 3, 6}},  // the extra field is checked, then let pass
      {"12.3", {""}, {}, {0, 12.3}},
      {"6.0", {" 0,5 "}, {}, {0}},
      {"6.0", {"41,1", "1,6"}, {"层数应为0～40的整数.....\r\r重来......"}, {0, 6}},
      {"6.0", {"-1", "1.5,6", "1,6"}, {"", ""}, {0, 6}},
      {"6.0", {"2,3,14.5", "1,6"}, {"分层深度超过14.0米.....\r\r重来......"}, {0, 6}},
      {"6.0", {"2,3,3", "1,6"}, {"H(K)=H(K-1),层厚为零.....\r\r重来......"}, {0, 6}},
      // Apart as typed, but ten times each is the same number of tenths.
      {"6.0",
       {"2,1.7,1.7000000000000002", "1,6"},
       {"H(K)=H(K-1),层厚为零.....\r\r重来......"},
       {0, 6}},
  };
  // Forty layers fill the state; the one field after them has no room and is
  // only checked for order.
  std::string forty = "40";
  std::vector<double> fortyDepths{0};
  for (int k = 1; k <= 40; ++k) {
    forty += "," + std::to_string(k / 10) + "." + std::to_string(k % 10);
    fortyDepths.push_back(k / 10.0);
  }
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"6.0", {forty + ",3.9"}, {kOrder}, fortyDepths});
  all.push_back({"6.0", {forty + ",5"}, {}, fortyDepths});
  for (const auto& c : all) {
    SCOPED_TRACE(c.answers[0]);
    openHole(c.depth);
    d.input("1");
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      d.input(c.answers[i]);
      if (i < c.messages.size()) d.message(Answer::OK, c.messages[i]);
    }
    form().click(cpt::ctl::cmdBegin_calculate);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_THAT(depths(), ElementsAreArray(c.depths));
    for (const auto& p : d.shown) {
      if (p.kind != ShownPrompt::Kind::Message) continue;
      EXPECT_TRUE(p.title == "分层深度输入错误" || p.title == "分层数据输入错误") << p.title;
      if (p.text == kOrder) {
        EXPECT_EQ(p.title, "分层深度输入错误");
      }
      if (p.text == kTooFew) {
        EXPECT_EQ(p.title, "分层数据输入错误");
      }
      EXPECT_EQ(p.buttons, Buttons::OK);
    }
    d.shown.clear();
  }
}

TEST_F(Layers, MeansRoundHalfUpAndAverageInZerosBelowTheReadings) {
  // Tenth k reads k. 1..7: sum 28 / 70 + 0.5 -> 0; 8..10: 27 / 30 + 0.5 -> 1;
  // 11..30 lies half below the 2.0 m hole: 155 / 200 + 0.5 -> 1.
  openHole("2.0");
  calculate("3,.7,1,3");
  EXPECT_THAT(means(), ElementsAreArray({0.0, 1.0, 1.0}));
}

TEST_F(Layers, MeanOf349GivesThreeAndOf35GivesFour) {
  start();
  const struct {
    const char* readings;
    double layerPs;
  } cases[] = {{"35,35,35,35,35,35,35,35,35,34", 3}, {"35,35,35,35,35,35,35,35,35,35", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readings);
    open(put("M.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", c.readings}));
    calculate("1,1");
    EXPECT_EQ(st().LayerPs[1].num(), c.layerPs);
  }
}

// A refused layering line of a result file leaves its hole without layers and
// no summary line, and reading goes on at the next hole's own header: taking
// the next line as the layering would swallow that hole.
TEST_F(Layers, RefusedLayeringLineOfAResultFileLeavesTheHoleWithoutLayers) {
  const struct {
    const char* line;
    const char* message;
    const char* title;
  } cases[] = {{" 45 , 1 ", "层数应为0～40的整数.....", "分层数据输入错误"},
               {" 1.5 , 1 ", "层数应为0～40的整数.....", "分层数据输入错误"},
               {" 2 , .4 , .3 ", "H(K)<H(K-1),错误.....", "分层深度输入错误"},
               {" 3 , .4 ", "数据不够....", "分层数据输入错误"},
               {" 1 , 15 ", "分层深度超过14.0米.....", "分层深度输入错误"},
               {" 2 , .5 , .5 ", "H(K)=H(K-1),层厚为零.....", "分层深度输入错误"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start();
    d.input("S.TXT").message(Answer::Yes);
    form().click(cpt::ctl::Frame1);  // the summary table on
    const std::string rlt =
        put("R.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,",
                      " 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 ", c.line,
                      "JT2,M,D,E, .5 , 1 ", " 0 ,", " 30 , 30 , 30 , 30 , 30 ", " 1 , .5 "});
    open(rlt, {std::string(c.message) + "\r\r" + rlt +
               " 第5行：钻孔JT1的分层数据不成立，本孔不分层，下一孔照常读取。"});
    EXPECT_EQ(d.pending(), 0u);  // told once
    EXPECT_EQ(d.shown.back().title, c.title);
    EXPECT_EQ(st().HoleNo.str(), "JT1");
    EXPECT_EQ(st().LayerCount.num(), 0);
    EXPECT_EQ(st().ResultMode.str(), "Y");
    EXPECT_FALSE(fs::exists(dir / "S.TXT"));  // no summary line for the refused hole
    // Calculated again, the hole stays without layers and writes no line.
    form().click(cpt::ctl::cmdBegin_calculate);
    EXPECT_EQ(st().LayerCount.num(), 0);
    EXPECT_FALSE(fs::exists(dir / "S.TXT"));

    form().click(cpt::ctl::cmdnext);  // "显示下一个孔"
    EXPECT_EQ(st().HoleNo.str(), "JT2");
    EXPECT_THAT(depths(), ElementsAreArray({0.0, 0.5}));
    EXPECT_THAT(means(), ElementsAreArray({3.0}));
    EXPECT_EQ(slurp(dir / "S.TXT"), "JT2,M, .5, 3-- 3\r\n");
    form().click(cpt::ctl::cmdnext);  // the file's end: JT2 stays
    EXPECT_EQ(st().HoleNo.str(), "JT2");
    EXPECT_FALSE(form().at(cpt::ctl::cmdnext).enabled);
    EXPECT_EQ(d.pending(), 0u);
    d.shown.clear();
    fs::remove(dir / "S.TXT");
  }
}

// The default of one layer down to the hole depth cannot be taken for a hole
// of depth 0 or below, or one typed deeper than 14.0 m: an empty answer (a cancel)
// stops the calculation instead of asking the same question for ever.
TEST_F(Layers, DefaultLayeringThatCannotBeTakenStopsTheCalculation) {
  const struct {
    const char* depth;
    const char* fault;
  } cases[] = {{"0", "H(K)=H(K-1),层厚为零....."},
               {"15", "分层深度超过14.0米....."},
               {"-3", "H(K)<H(K-1),错误....."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    openHole("6.0");
    form().type(cpt::ctl::txth_deep, c.depth);
    screen.ops.clear();
    d.input("1").input("").message();
    form().click(cpt::ctl::cmdBegin_calculate);
    EXPECT_EQ(d.pending(), 0u);  // asked once, told once
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.messages()[0], std::string(c.fault) + "\r\r默认分一层到钻孔深度" + c.depth +
                                   "米不成立，本次计算已停止。");
    EXPECT_EQ(st().LayerCount.num(), 0);
    EXPECT_FALSE(form().at(cpt::ctl::mnuprinter_sent).enabled);  // no chart, nothing to print
    // A layering typed next time is taken as usual.
    d.shown.clear();
    d.input("1").input("1,6");
    form().click(cpt::ctl::cmdBegin_calculate);
    EXPECT_THAT(depths(), ElementsAreArray({0.0, 6.0}));
    EXPECT_TRUE(form().at(cpt::ctl::mnuprinter_sent).enabled);
    d.shown.clear();
  }
}

// In a result file the layering line belongs to its hole: calculating the
// hole again (after the go-to search cleared the window, say) draws it from
// that layering and leaves the next hole's lines in place.
TEST_F(Layers, ResultFileHoleCalculatedAgainKeepsItsLayering) {
  start();
  open(put("R.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,", " 100 ", " 1 , .5 ",
                     "JT2,L,D,E, 1 , 1 ", " 0 , 0 ,", " 200 , 200 ", " 1 , 1 "}));
  ASSERT_THAT(depths(), ElementsAreArray({0.0, 0.5}));
  screen.ops.clear();
  form().click(cpt::ctl::cmdBegin_calculate);
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_EQ(d.shown.size(), 1u) << "only the open dialog, no message";
  EXPECT_THAT(depths(), ElementsAreArray({0.0, 0.5}));
  EXPECT_EQ(st().LayerPs[1].num(), 2);  // Int(100 / 50 + 0.5)
  EXPECT_FALSE(screen.texts().empty());
  form().click(cpt::ctl::cmdnext_rlt);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_THAT(depths(), ElementsAreArray({0.0, 1.0}));
  EXPECT_EQ(st().LayerPs[1].num(), 4);  // Int(400 / 100 + 0.5)
}

TEST_F(Layers, NextRunMenuResetsTheWindowButKeepsTheSummarySwitch) {
  openHole("1.0");
  d.input("S.TXT").message(Answer::Yes);
  form().click(cpt::ctl::Frame1);
  calculate("1,1");
  form().click(cpt::ctl::mnufile_beginnext);
  EXPECT_FALSE(form().at(cpt::ctl::cmdopenfile).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::mnuprinter_sent).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::cmdsent_to_printer).enabled);
  EXPECT_EQ(st().LayerCount.num(), 0);
  EXPECT_EQ(st().HoleNo, Value(""));
  EXPECT_EQ(st().SummaryFlag, Value("Y"));
  EXPECT_EQ(st().SummaryFile, "S.TXT");
  EXPECT_EQ(st().ResultMode, Value("N"));
}

class Summary : public Layers {
 protected:
  void switchOn(const std::string& name, Answer a = Answer::Yes) {
    d.input(name).message(a);
    form().click(cpt::ctl::Frame1);
  }
};

TEST_F(Summary, FrameClickAsksForTheFileAndALineIsAppendedPerHole) {
  openHole("8.6");
  switchOn("  SUM.TXT ");
  EXPECT_EQ(d.shown[1].text, "输出汇总表文件名");
  EXPECT_EQ(d.shown[1].title, "汇总表文件名称");
  EXPECT_EQ(d.shown[2].text, "输出到汇总表吗?");
  EXPECT_EQ(d.shown[2].title, "确认输出汇总表");
  EXPECT_EQ(d.shown[2].buttons, Buttons::YesNo);
  EXPECT_EQ(st().SummaryFile, "SUM.TXT");
  EXPECT_EQ(st().SummaryFlag, Value("Y"));

  calculate("3,1.2,4.5,8.6");  // means 1, 3, 7 (tenth k reads k)
  calculate("1,8.6");
  EXPECT_EQ(slurp(dir / "SUM.TXT"), gbkLines({"JT3,K1+200, 8.6, 1-- 7", "JT3,K1+200, 8.6, 4-- 4"}));
}

TEST_F(Summary, TheOpenDataFileIsNotTakenAsTheSummaryFile) {
  openHole("1.0");
  const std::string before = slurp(dir / "L.DAT");
  switchOn("L.DAT");  // a bare name lies in the program folder, beside the data
  d.input("1").input("1,1").message();
  form().click(cpt::ctl::cmdBegin_calculate);
  ASSERT_EQ(d.messages().size(), 2u);  // the switch's question, then the refusal
  EXPECT_NE(d.messages()[1].find("不能是正在读取的数据文件"), std::string::npos) << d.messages()[1];
  EXPECT_EQ(slurp(dir / "L.DAT"), before);
  EXPECT_TRUE(form().at(cpt::ctl::cmdsent_to_printer).enabled);  // the chart was drawn all the same
}

TEST_F(Summary, NoKeepsTheNameAndWritesNothingUntilYes) {
  openHole("1.0");
  switchOn("S.TXT", Answer::No);
  EXPECT_EQ(st().SummaryFile, "S.TXT");
  EXPECT_EQ(st().SummaryFlag, Value("N"));
  calculate("1,1");
  EXPECT_FALSE(fs::exists(dir / "S.TXT"));
  switchOn("S.TXT");
  open((dir / "L.DAT").string());
  calculate("0,1");  // no layers: min and max are LayerPs(1) as the reset left it
  EXPECT_EQ(slurp(dir / "S.TXT"), gbkLines({"JT3,K1+200, 1, 0-- 0"}));
}

TEST_F(Summary, UnwritableFileIsReportedAndTheChartIsStillDrawn) {
  openHole("1.0");
  fs::create_directory(dir / "SUBDIR");
  for (const char* name : {"SUBDIR", ""}) {
    SCOPED_TRACE(name);
    switchOn(name);
    d.shown.clear();
    d.input("1").input("1,1").message();
    screen.ops.clear();
    form().click(cpt::ctl::cmdBegin_calculate);
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_NE(d.messages()[0].find("汇总表"), std::string::npos);
    EXPECT_EQ(st().LayerPs[1].num(), 1);
    EXPECT_FALSE(screen.texts().empty());
  }
}

TEST_F(Summary, ResultFileWritesALineForEveryHoleItCalculates) {
  start();
  const auto path =
      put("S.RLT",
          {"\"A\",\"B\",\"C\"", "JT1,L1,D,E, 1 , 1 ", " 0 , 0 ,",
           " 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 ", " 1 , 1 ", "JT2,L2,D,E, 1 , 1 ",
           " 0 , 0 ,", " 20 , 20 , 20 , 20 , 20 , 30 , 30 , 30 , 30 , 30 ", " 2 , .5 , 1 ",
           "JT3,L3,D,E, 1 , 1 ", " 0 , 0 ,", " 5 ", " 1 , 1 "});
  form().click(cpt::ctl::cmdinit_data);
  switchOn("S.TXT");
  d.open(path);
  form().click(cpt::ctl::cmdopenfile);
  form().type(cpt::ctl::txtgotono, "JT3");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(slurp(dir / "S.TXT"),
            gbkLines({"JT1,L1, 1, 1-- 1", "JT2,L2, 1, 2-- 3", "JT3,L3, 1, 0-- 0"}));
}

// A go-to through a long result file still writes the summary line of every
// hole it passes, in the file's order.
TEST_F(Summary, GoToThroughAHundredThousandHolesKeepsEverySummaryLine) {
  constexpr int kHoles = 100000;
  std::string file = "\"A\",\"B\",\"C\"\r\n", expected;
  for (int h = 1; h <= kHoles; ++h) {
    const std::string no = "JT" + std::to_string(h);
    const int ps = 10 + h % 7;  // the layer mean
    file += no + ",L,D,E, .5 , 1 \r\n 0 \r\n" + std::to_string(ps) + "," + std::to_string(ps) +
            "," + std::to_string(ps) + "," + std::to_string(ps) + "," + std::to_string(ps) +
            "\r\n 1 , .5 \r\n";
    const std::string mean = std::to_string((ps + 5) / 10);  // Int(ps / 10 + 0.5)
    expected += no + ",L, .5, " + mean + "-- " + mean + "\r\n";
  }
  const fs::path rlt = dir / "LONG.RLT";
  std::ofstream(rlt, std::ios::binary) << file;
  start();
  form().click(cpt::ctl::cmdinit_data);
  switchOn("LONG.TXT");
  d.open(rlt.string());
  form().click(cpt::ctl::cmdopenfile);
  form().type(cpt::ctl::txtgotono, "JT" + std::to_string(kHoles));
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(st().HoleNo, Value("JT" + std::to_string(kHoles)));
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔JT" + std::to_string(kHoles));
  EXPECT_THAT(d.messages(), ::testing::ElementsAre("输出到汇总表吗?"));
  EXPECT_TRUE(slurp(dir / "LONG.TXT") == expected);  // 100,000 lines: no dump of both
}

}  // namespace
}  // namespace kv::cpt::testing
