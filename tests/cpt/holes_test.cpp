// Opening a data file, reading holes, the depth test, bad input, go-to.
#include <gmock/gmock.h>

#include <cstdio>
#include <random>

#include "cpt/controls.h"
#include "cpt/hole_file.h"
#include "cpt_fixture.h"
#include "textio/files.h"

namespace kv::cpt::testing {
namespace {

class Holes : public CptFixture {
 protected:
  // Readings taken from the line of metre i.
  int taken(int i) {
    int n = 0;
    for (int j = 1; j <= 10; ++j) n += st().Reading[i][j].num() != 0;
    return n;
  }
};

const std::string kTen = "1,2,3,4,5,6,7,8,9,10";

TEST_F(Holes, OpeningReadsTheHeadingAndTheFirstHole) {
  const auto path = put(
      "JT.DAT", {"A,B,C", "JT1,K0+100,1998-05-01,512.3,2.3,1.5", "0,0,0", kTen, kTen, "1,2,3,4"});
  start();
  form().click(cpt::ctl::cmdinit_data);
  d.open(path);
  form().click(cpt::ctl::cmdopenfile);

  const ShownPrompt& dlg = d.shown.at(0);
  EXPECT_EQ(dlg.title, "输入数据文件");
  EXPECT_EQ(dlg.file.filter, "原始数据(*.DAT)|*.DAT|最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*");
  EXPECT_EQ(dlg.file.defaultExt, "DAT");
  EXPECT_EQ(dlg.file.startDir, dir.string());
  EXPECT_TRUE(dlg.file.mustExist);
  EXPECT_TRUE(dlg.file.helpButton);
  EXPECT_FALSE(dlg.file.createPrompt);

  EXPECT_EQ(st().DataTitle, Value("A"));
  EXPECT_EQ(st().CheckedBy, Value("C"));
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_EQ(st().HoleElevation, Value("512.3"));
  EXPECT_EQ(st().MeterCount.num(), 3);
  EXPECT_EQ(taken(0) + taken(1) + taken(2), 23);  // the fourth value of 2.4 m is not taken
  EXPECT_EQ(ps(23), 5);                           // 3 x 1.5 = 4.5, the half rounds up
  EXPECT_EQ(ps(24), 0);
  EXPECT_EQ(st().ResultMode, Value("N"));
  EXPECT_EQ(st().Reading[0][2].num(), 3.0);  // times the probe factor

  EXPECT_EQ(form().at(cpt::ctl::txtno).text, "JT1");
  EXPECT_EQ(form().at(cpt::ctl::txth_deep).text, " 2.3");
  EXPECT_EQ(form().at(cpt::ctl::txtkk).text, " 1.5");
  EXPECT_EQ(form().at(cpt::ctl::txtzlzl).text, "B");
  EXPECT_EQ(form().at(cpt::ctl::cmdnext).caption, "保存结果到文件");
  for (const ControlId& k : std::initializer_list<ControlId>{
           cpt::ctl::cmdBegin_calculate, cpt::ctl::mnufile_begincalculate, cpt::ctl::cmdnext,
           cpt::ctl::cmdnext_rlt, cpt::ctl::cmdsent_to_printer})
    EXPECT_TRUE(form().at(k).enabled) << k;
  for (const ControlId& k : std::initializer_list<ControlId>{
           cpt::ctl::cmdopenfile, cpt::ctl::mnufile_openfile, cpt::ctl::chkprinter_continue,
           cpt::ctl::cmdgotono, cpt::ctl::Label2})
    EXPECT_FALSE(form().at(k).enabled) << k;
  EXPECT_EQ(st().GotoHoleNo, Value("JT1"));
  EXPECT_TRUE(d.messages().empty());
}

// The depth and probe factor boxes are read back into the state: a number
// with more digits than the box shows is the box's number for every hole,
// also where two holes in a row show the same text, and a factor whose text
// is the empty hole's stays as read.
TEST_F(Holes, NumbersAreTheBoxesForEveryHole) {
  const std::string fine = "0.50000000000000011", tiny = "1.0000000000000002";
  const auto path = put("N.DAT", {"A,B,C", "JT1,L,D,E," + fine + ",2", "0", "1,2,3,4,5",
                                  "JT2,L,D,E," + fine + "," + tiny, "0", "1,2,3,4,5"});
  start();
  open(path);
  EXPECT_EQ(form().at(cpt::ctl::txth_deep).text, signedForm(Value(0.5)));
  EXPECT_EQ(st().HoleDepth.num(), 0.5);
  EXPECT_EQ(st().ProbeFactor.num(), 2);
  form().click(cpt::ctl::cmdnext_rlt);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().HoleDepth.num(), 0.5);
  EXPECT_EQ(form().at(cpt::ctl::txtkk).text, signedForm(Value(1)));
  EXPECT_EQ(st().ProbeFactor.num(), Val(tiny));  // shows as the empty hole's 1
}

// A file an editor saved as UTF-8 is read as GBK, as every file is, after
// one warning that names it; the same texts in GBK open without a word.
TEST_F(Holes, AUtf8FileIsReadAsBeforeAfterOneWarning) {
  const std::string data = "资料,左工,右工\r\nJT1,K0+100左,D,E,1,1\r\n0,0\r\n" + kTen +
                           "\r\nJT2,右,D,E,0.5,1\r\n0\r\n1,2,3,4,5\r\n";
  const std::string result =
      "\"资料\",\"左工\",\"右工\"\r\nJT1,左,D,E, 1 , 1 \r\n 0 , 0 ,\r\n 10 \r\n 1 , 1 \r\n";
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } files[] = {{"U.DAT", data, true},
               {"U.RLT", result, true},
               {"G.DAT", utf8ToGbk(data), false},
               {"G.RLT", utf8ToGbk(result), false}};
  start();
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const fs::path p = dir / f.name;
    std::ofstream(p, std::ios::binary) << f.bytes;
    const std::string warning =
        "文件似乎是 UTF-8 编码，本程序按 GBK 读取，其中的中文将显示为乱码。请先将文件转换为 GBK "
        "编码：" +
        p.string();
    d.shown.clear();
    open(p.string(), f.utf8 ? std::vector<std::string>{warning} : std::vector<std::string>{});
    EXPECT_EQ(d.messages(),
              f.utf8 ? std::vector<std::string>{warning} : std::vector<std::string>{});
    EXPECT_EQ(st().HoleNo, Value("JT1"));
    // The reading is the same either way: the UTF-8 bytes taken as GBK.
    const std::string shown = f.utf8 ? gbkToUtf8("左工") : "左工";
    EXPECT_EQ(form().at(cpt::ctl::txtzlzl).text, shown);
    if (f.name[2] == 'D') {
      form().click(cpt::ctl::cmdnext_rlt);
      EXPECT_EQ(st().HoleNo, Value("JT2"));
      EXPECT_EQ(d.messages().size(), f.utf8 ? 1u : 0u);  // once per file, not per hole
    }
    EXPECT_EQ(d.pending(), 0u);
  }
}

TEST_F(Holes, CancelledOpenChangesNothing) {
  start();
  form().click(cpt::ctl::cmdinit_data);
  d.open(std::nullopt);
  form().click(cpt::ctl::cmdopenfile);
  EXPECT_TRUE(form().at(cpt::ctl::cmdopenfile).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::cmdBegin_calculate).enabled);
  EXPECT_FALSE(w->dataFileOpen());
}

TEST_F(Holes, CorrectionStepIsSinglePrecisionAndHalvesRoundUp) {
  const auto path =
      put("C.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "5,0", "10,10,10,10,10,10,10,10,10,10"});
  start();
  open(path);
  std::vector<double> got;
  for (int k = 1; k <= 10; ++k) got.push_back(ps(k));
  EXPECT_THAT(got, ::testing::ElementsAre(10, 9, 9, 8, 8, 7, 7, 6, 6, 5));
}

// Depths on whole tenths where the depth sum formed in plain double would take
// one value more than the wider sum; 1.1 and 2.35 take a value beyond the depth
// either way. Expectations worked out in exact binary arithmetic.
TEST_F(Holes, DepthTestOfTheLastLine) {
  const struct {
    const char* depth;
    int taken;
  } cases[] = {{"0.5", 5},  {"1.2", 2}, {"2.3", 3},  {"4.1", 1},  {"8.7", 7},
               {"13.7", 7}, {"1.1", 2}, {"2.35", 4}, {"14.0", 10}};
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const double depth = Val(c.depth);
    std::vector<std::string> lines{"A,B,C", std::string("JT,L,D,E,") + c.depth + ",1",
                                   "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};
    const int last = static_cast<int>(Int(depth - 1e-9));
    for (int i = 0; i <= last; ++i) lines.push_back(kTen);
    open(put("D.DAT", lines));
    EXPECT_EQ(taken(last), c.taken);
    EXPECT_EQ(ps(10 * last + c.taken), c.taken);
    if (c.taken < 10) {
      EXPECT_EQ(ps(10 * last + c.taken + 1), 0);
    }
    EXPECT_TRUE(d.messages().empty());
  }
}

TEST_F(Holes, HeaderAndCorrectionFaultsShowTheirMessagesAndReadingGoesOn) {
  start();
  open(put("H.DAT", {"A,B,C", "JT1,L,D,E,1.0", "0,0", kTen}),
       {"孔位描述不准确，退出  ．．．in unit------head"});
  EXPECT_EQ(st().ProbeFactor.num(), 1);
  EXPECT_EQ(ps(10), 10);

  open(put("C.DAT", {"A,B,C", "JT1,L,D,E,2.5,1", "3,4", kTen, kTen, "1,2,3,4,5"}),
       {"数据不够....in unit---ci"});
  EXPECT_EQ(st().ReadingCorrection[2].num(), 4);
  EXPECT_EQ(st().ReadingCorrection[3].num(), 0);
  EXPECT_EQ(ps(25), 5);
  EXPECT_EQ(d.pending(), 0u);
  // Both show the application's title with one OK button.
  for (const auto& p : d.shown) {
    if (p.kind != ShownPrompt::Kind::Message) continue;
    EXPECT_EQ(p.title, "");
    EXPECT_EQ(p.buttons, Buttons::OK);
  }
}

TEST_F(Holes, ZeroProbeFactorReadsAsOneWhileTheBoxShowsZero) {
  start();
  for (const char* factor : {"0", " "}) {
    open(put("Z.DAT", {"A,B,C", std::string("JT1,L,D,E,1.0,") + factor, "0,0", kTen}));
    EXPECT_EQ(st().ProbeFactor.num(), 1);
    EXPECT_EQ(form().at(cpt::ctl::txtkk).text, " 0");
    EXPECT_EQ(ps(4), 4);
  }
}

TEST_F(Holes, SeventhFieldSetsTheModeForLaterHolesAndClearHoleKeepsIt) {
  const auto path =
      put("M.DAT", {"A,B,C", "JT1,L,D,E,1.0,1, y ", "0,0", kTen, "1,1.0", "JT2,L,D,E,1.0,1", "0,0",
                    "5", "1,1.0", "JT3,L,D,E,1.0,1,N", "0,0", "7"});
  start();
  open(path);
  EXPECT_EQ(st().ResultMode, Value("Y"));
  EXPECT_EQ(st().LayerCount.num(), 1);  // calculated from the file's layering line
  EXPECT_EQ(st().LayerPs[1].num(), 1);
  form().click(cpt::ctl::cmdnext_rlt);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().ResultMode, Value("Y"));
  EXPECT_EQ(ps(1), 5);
  EXPECT_EQ(ps(2), 0);  // the short line shows nothing of the hole before
  form().click(cpt::ctl::cmdnext_rlt);
  EXPECT_EQ(st().ResultMode, Value("N"));
  EXPECT_EQ(st().LayerCount.num(), 0);
}

// Values that do not fit the state stop the hole with a message naming the
// file and line; inside the open command the remaining steps still run.
TEST_F(Holes, ValuesThatDoNotFitStopTheHole) {
  std::string eleven = kTen + ",11";
  std::string corrections21 = "0";
  for (int k = 2; k <= 21; ++k) corrections21 += ",0";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int line;
    const char* cause;
  } cases[] = {
      {"deeper than 14 m", {"A,B,C", "JT1,L,D,E,14.1,1", "0", kTen}, 2, "超过14.0米"},
      {"eleven readings", {"A,B,C", "JT1,L,D,E,2.0,1", "0,0,0", eleven, kTen}, 4, "超过10个"},
      {"21 corrections", {"A,B,C", "JT1,L,D,E,1.0,1", corrections21, kTen}, 3, "超过20个"},
      {"lines end early", {"A,B,C", "JT1,L,D,E,3.0,1", "0,0,0,0", kTen}, 5, "文件已读完"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = put("BAD.DAT", c.lines);
    open(path, {""});
    ASSERT_EQ(d.messages().size(), 1u);
    const std::string m = d.messages()[0];
    d.shown.clear();
    EXPECT_NE(m.find(path), std::string::npos) << m;
    EXPECT_NE(m.find("第" + std::to_string(c.line) + "行"), std::string::npos) << m;
    EXPECT_NE(m.find(c.cause), std::string::npos) << m;
    EXPECT_EQ(st().HoleNo, Value("JT1"));
    EXPECT_TRUE(form().at(cpt::ctl::cmdBegin_calculate).enabled);  // open went on
    EXPECT_LE(st().HoleDepth.num(), 14.0);
    // The file stopped inside the hole: it is closed, so the next hole
    // command cannot take a reading line for a header.
    EXPECT_FALSE(w->dataFileOpen());
    form().click(cpt::ctl::cmdnext_rlt);
    EXPECT_EQ(st().HoleNo, Value("JT1"));
    EXPECT_FALSE(form().at(cpt::ctl::cmdnext_rlt).enabled);
    EXPECT_TRUE(d.shown.empty());
  }
}

// A hole that fails on the way leaves the readings it leaves as a file's
// first hole, none of the hole before it.
TEST_F(Holes, AFailedHoleKeepsNoReadingsOfTheHoleBefore) {
  std::vector<std::string> deep{"JT0,L,D,E,14,1", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};
  for (int m = 0; m < 14; ++m) deep.push_back("9,9,9,9,9,9,9,9,9,9");
  std::string corrections21 = "0";
  for (int k = 2; k <= 21; ++k) corrections21 += ",0";
  const std::vector<std::vector<std::string>> holes = {
      {"JT1,L,D,E,14.1,1", "0", kTen},                           // its header
      {"JT1,L,D,E,1.0,1", corrections21, kTen},                  // its corrections
      {"JT1,L,D,E,3.0,1", "0,0,0,0", kTen, kTen + ",11", kTen},  // metre 1's line
      {"JT1,L,D,E,3.0,1", "0,0,0,0", kTen},                      // the file ends
  };
  for (const auto& hole : holes) {
    SCOPED_TRACE(hole[1]);
    std::vector<std::string> alone{"A,B,C"}, after{"A,B,C"};
    alone.insert(alone.end(), hole.begin(), hole.end());
    after.insert(after.end(), deep.begin(), deep.end());
    after.insert(after.end(), hole.begin(), hole.end());
    start();
    open(put("ALONE.DAT", alone), {""});
    const CptState first = st();
    start();
    open(put("AFTER.DAT", after));
    ASSERT_EQ(st().HoleNo, Value("JT0"));
    ASSERT_EQ(ps(140), 9);
    const std::size_t shown = d.messages().size();
    d.message(Answer::OK, "");
    form().click(cpt::ctl::cmdnext_rlt);
    EXPECT_EQ(d.messages().size(), shown + 1);
    EXPECT_EQ(st().HoleNo, Value("JT1"));
    EXPECT_EQ(st().Reading, first.Reading);
    EXPECT_EQ(st().PsSeries, first.PsSeries);
  }
}

// Empty lines after the last hole end the file: the last hole stays shown, no
// message, and the commands that need a next hole go off as at a true end.
TEST_F(Holes, EmptyLinesAfterTheLastHoleEndTheFile) {
  const struct {
    const char* name;
    ControlId next;  // the command that moves on
    std::string bytes;
  } files[] = {
      {"data file", cpt::ctl::cmdnext_rlt, "A,B,C\r\nJT1,L,D,E,1.0,1\r\n0,0\r\n" + kTen + "\r\n"},
      {"result file", cpt::ctl::cmdnext,
       "\"A\",\"B\",\"C\"\r\nJT1,L,D,E, 1 , 1 \r\n 0 , 0 ,\r\n" + kTen + "\r\n 1 , 1 \r\n"},
  };
  start();
  for (const auto& f : files) {
    for (const char* tail : {"\r\n", "\r\n\r\n\r\n", "\n\n", "\r", "\r\n\n\r"}) {
      SCOPED_TRACE(std::string(f.name) + ::testing::PrintToString(tail));
      const fs::path p = dir / (f.next == cpt::ctl::cmdnext ? "T.RLT" : "T.DAT");
      std::ofstream(p, std::ios::binary) << f.bytes + tail;
      open(p.string());
      EXPECT_EQ(ps(10), 10);
      d.shown.clear();
      form().click(f.next);
      EXPECT_TRUE(d.shown.empty()) << d.shown.front().text;
      EXPECT_EQ(st().HoleNo, Value("JT1"));
      EXPECT_EQ(form().at(cpt::ctl::txtno).text, "JT1");
      EXPECT_EQ(ps(10), 10);
      for (const ControlId& off : std::initializer_list<ControlId>{
               cpt::ctl::cmdnext, cpt::ctl::cmdnext_rlt, cpt::ctl::cmdsent_to_printer})
        EXPECT_FALSE(form().at(off).enabled) << off;
      d.shown.clear();
    }
  }
}

TEST_F(Holes, ReadErrorOutsideOpeningStopsTheCommandAndClosesTheFile) {
  const auto path =
      put("E.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", kTen, "JT2,L,D,E,2.0,1", "0,0,0", kTen});
  start();
  open(path);
  d.message();
  form().click(cpt::ctl::cmdnext_rlt);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("第8行"), std::string::npos) << d.messages()[0];
  EXPECT_EQ(st().HoleNo, Value("JT2"));  // what was read stays
  EXPECT_EQ(ps(10), 10);
  EXPECT_FALSE(w->dataFileOpen());
  form().click(cpt::ctl::cmdnext_rlt);  // a closed file is at its end
  EXPECT_FALSE(form().at(cpt::ctl::cmdnext_rlt).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::cmdnext).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::cmdsent_to_printer).enabled);
}

class GoTo : public Holes {
 protected:
  void SetUp() override {
    Holes::SetUp();
    std::vector<std::string> lines{"A,B,C"};
    for (const char* no : {"JT1", "JT2", "JT5", "JT3"}) {
      lines.push_back(std::string(no) + ",L,D,E,1.0,1");
      lines.push_back("0,0");
      lines.push_back(kTen);
    }
    path = put("G.DAT", lines);
    start();
    open(path);
  }
  std::string path;
};

TEST_F(GoTo, BoxChangeOffersTheButtonForAnotherHole) {
  form().type(cpt::ctl::txtgotono, "jt1");
  EXPECT_FALSE(form().at(cpt::ctl::cmdgotono).enabled);  // the current hole, compared case-blind
  form().type(cpt::ctl::txtgotono, "JT3");
  EXPECT_TRUE(form().at(cpt::ctl::cmdgotono).enabled);
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔JT3");
}

TEST_F(GoTo, FindsForwardCaseBlindAndNeverRestarts) {
  form().type(cpt::ctl::txtgotono, "jt5");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(st().HoleNo, Value("JT5"));
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔jt5");
  EXPECT_FALSE(form().at(cpt::ctl::cmdgotono).enabled);
  EXPECT_EQ(screen.ops.back().type, CanvasOp::Type::Cls);

  form().type(cpt::ctl::txtgotono, "JT3");  // the last hole of the file
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(st().HoleNo, Value("JT3"));
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔JT3");

  form().type(cpt::ctl::txtgotono, "JT2");  // only before the current hole
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔JT2未找到");
  EXPECT_EQ(st().HoleNo, Value("JT3"));
  EXPECT_FALSE(form().at(cpt::ctl::cmdnext_rlt).enabled);
}

TEST_F(GoTo, MissingNumberReadsToTheEnd) {
  form().type(cpt::ctl::txtgotono, "JT9");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔JT9未找到");
  EXPECT_EQ(st().HoleNo, Value("JT3"));
  EXPECT_FALSE(form().at(cpt::ctl::cmdgotono).enabled);
}

// The go-to shows none of the holes it passes, yet leaves the state and the
// boxes as a walk through them does; a message on the way shows over the
// boxes of the hole it is about.
TEST_F(Holes, GoToPassesHolesAsAWalkThroughThemDoes) {
  const std::string fine = "0.50000000000000011", tiny = "1.0000000000000002";
  const auto path = put("W.DAT", {"A,B,C", "JT1,L1,D1,E1,1.25,2", "0,0", kTen, kTen,
                                  "JT2,L2,D2,E2," + fine + "," + tiny, "0,0", "1,2,3,4,5", "JT3,L3",
                                  "0,0",  // too few fields: a warning, no depth
                                  "JT4,L4,D4,E4,1,1.050", "0,0", kTen});
  const std::string warning = "孔位描述不准确，退出  ．．．in unit------head";
  const Key<ControlKind::TextBox> boxes[] = {cpt::ctl::txtno, cpt::ctl::txtwz,     cpt::ctl::txttm,
                                             cpt::ctl::txtbg, cpt::ctl::txth_deep, cpt::ctl::txtkk};
  auto shownBoxes = [&] {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(form().at(b).text);
    return texts;
  };
  std::vector<std::string> atMessage;
  d.onMessage = [&](const std::string&) { atMessage = shownBoxes(); };
  auto ending = [&] {
    const CptState& s = st();
    return std::vector<Value>{s.HoleNo,        s.HoleLocation, s.HoleDate,
                              s.HoleElevation, s.HoleDepth,    s.ProbeFactor};
  };

  start();
  open(path);
  for (int i = 0; i < 3; ++i) {
    if (i == 1) d.message(Answer::OK, warning);
    form().click(cpt::ctl::cmdnext_rlt);
  }
  const std::vector<std::string> walkedAtMessage = atMessage;
  const std::vector<std::string> walkedBoxes = shownBoxes();
  const std::vector<Value> walked = ending();
  EXPECT_EQ(walkedAtMessage, (std::vector<std::string>{"JT3", "L3", "", "", signedForm(Value(0)),
                                                       signedForm(Value(1))}));
  EXPECT_EQ(walkedBoxes, (std::vector<std::string>{"JT4", "L4", "D4", "E4", " 1", " 1.05"}));

  atMessage.clear();
  start();
  open(path);
  d.message(Answer::OK, warning);
  form().type(cpt::ctl::txtgotono, "JT4");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(atMessage, walkedAtMessage);
  EXPECT_EQ(shownBoxes(), walkedBoxes);
  EXPECT_EQ(ending(), walked);
  EXPECT_EQ(st().HoleDepth.kind(), walked[4].kind());

  // Passing JT2 alone leaves the numbers its boxes give back.
  start();
  open(path);
  form().click(cpt::ctl::cmdnext_rlt);
  const std::vector<Value> second = ending();
  start();
  open(path);
  form().type(cpt::ctl::txtgotono, "JT2");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(ending(), second);
  EXPECT_EQ(second[4].num(), 0.5);
  EXPECT_EQ(second[5].num(), Val(tiny));
}

// The fields of the hole in the state, each with its kind and, for a
// number, every bit of it.
std::vector<std::string> holeState(const CptState& s) {
  std::vector<std::string> v;
  auto keep = [&](const Value& x) {
    char bits[64] = "";
    if (x.isNumber()) std::snprintf(bits, sizeof bits, " %a", x.num());
    v.push_back(std::to_string(static_cast<int>(x.kind())) + ":" + x.str() + bits);
  };
  for (const Value* x :
       {&s.HoleNo, &s.HoleLocation, &s.HoleDate, &s.HoleElevation, &s.HoleDepth, &s.ProbeFactor,
        &s.ResultMode, &s.MeterCount, &s.LayerCount, &s.LineBuffer})
    keep(*x);
  for (const Value& x : s.ReadingCorrection) keep(x);
  for (const auto& row : s.Reading)
    for (const Value& x : row) keep(x);
  for (const Value& x : s.PsSeries) keep(x);
  for (const auto* layers : {&s.LayerDepth, &s.LayerPs})
    for (const Value& x : *layers) keep(x);
  return v;
}

// Dialogs that answer every message (Yes where it asks) and keep its title
// and text, for runs whose messages are compared rather than scripted.
class AnsweringDialogs : public ScriptedDialogs {
 public:
  Answer messageBox(const std::string& text, const std::string& title, Buttons buttons,
                    Icon) override {
    told.push_back(title + "|" + text);
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::OK;
  }
  std::vector<std::string> told;
};

// One window on a file: what it shows, tells and writes.
struct WindowRun {
  explicit WindowRun(const fs::path& folder) : dir(folder) {
    w = std::make_unique<CptWindow>(d, screen, printer, dir.string());
    w->load();
  }
  Form& form() { return w->form(); }
  // The hole in the state, the boxes, the buttons and the messages so far.
  struct Seen {
    std::vector<std::string> state;
    std::vector<std::string> boxes;
    std::vector<bool> enabled;
    std::vector<std::string> told;
    bool open = false;
    bool operator==(const Seen&) const = default;
  };
  Seen seen() {
    Seen v;
    v.state = holeState(w->state());
    for (const auto& b : {cpt::ctl::txtno, cpt::ctl::txtwz, cpt::ctl::txttm, cpt::ctl::txtbg,
                          cpt::ctl::txth_deep, cpt::ctl::txtkk})
      v.boxes.push_back(form().at(b).text);
    for (const ControlId& k : std::initializer_list<ControlId>{
             cpt::ctl::cmdnext, cpt::ctl::cmdnext_rlt, cpt::ctl::cmdsent_to_printer,
             cpt::ctl::mnuprinter_sent, cpt::ctl::mnuprinter_preview})
      v.enabled.push_back(form().at(k).enabled);
    v.told = d.told;
    v.open = w->dataFileOpen();
    return v;
  }
  // The files written from the hole reached: its summary line and, from a
  // data file, its result file.
  std::string written(const std::string& name) {
    const fs::path summary = dir / (name + ".TXT"), result = dir / (name + ".RLT");
    fs::remove(summary);
    fs::remove(result);
    d.input(summary.string());
    form().click(cpt::ctl::mnuoption_summary);
    if (w->state().ResultMode.str() == "Y") {
      form().click(cpt::ctl::cmdBegin_calculate);
    } else {
      d.input("1").input("");
      form().click(cpt::ctl::cmdBegin_calculate);
      d.save(result.string());
      form().click(cpt::ctl::cmdnext);
    }
    return slurp(summary) + "|" + slurp(result);
  }

  fs::path dir;
  AnsweringDialogs d;
  RecordingCanvas screen, printer;
  std::unique_ptr<CptWindow> w;
};

// The go-to reads in full only the hole it ends on; the holes it passes,
// with their warnings and faults, tell what a walk through them with
// 下一孔 tells, and the hole reached is the walk's, in the state, the boxes,
// the buttons and the files written from it.
TEST_F(Holes, GoToTellsAndLeavesWhatAWalkDoesWhateverThePassedHolesHold) {
  // A hole of 2.5 m: corrections, three reading lines and, in a result file,
  // its layering line.
  auto hole = [](const std::string& no, const std::vector<std::string>& rows = {},
                 const std::string& head = {}, const std::string& layering = "2,1,2.5") {
    std::vector<std::string> lines{head.empty() ? no + ",L" + no + ",D,E,2.5,1.5" : head};
    if (!rows.empty()) {
      lines.insert(lines.end(), rows.begin(), rows.end());
      return lines;
    }
    lines.insert(lines.end(), {"0,1,2", kTen, kTen, "1,2,3,4,5"});
    if (!layering.empty()) lines.push_back(layering);
    return lines;
  };
  auto file = [&](bool result, const std::vector<std::vector<std::string>>& holes,
                  const std::vector<std::string>& after = {}) {
    std::vector<std::string> lines{result ? "\"A\",\"B\",\"C\"" : "A,B,C"};
    for (const auto& h : holes) {
      for (const auto& l : h)
        if (result || l != "2,1,2.5") lines.push_back(l);
    }
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
  };
  // JT3 has readings of its own, so that a hole passed in its place shows.
  const auto jt1 = hole("JT1"), jt4 = hole("JT4"),
             jt3 = hole("JT3", {"2,1,0", "5,5,5,5,5,5,5,5,5,5", kTen, "9,9,9,9,9", "2,1,2.5"});
  const struct {
    const char* what;
    bool result;
    std::vector<std::string> lines;
    std::string sought;
    std::string told;  // a text the messages hold; empty: none is told
  } cases[] = {
      {"eleven readings on a line", false,
       file(false, {jt1, hole("JT2", {"0,1,2", kTen + ",11", kTen, "1"}), jt3}), "JT3",
       "第0米的读数超过10个"},
      {"a reading field that is not a number, a short line", false,
       file(false, {jt1, hole("JT2", {"0,1,2", "1,2x,3", "4,5", ""}), jt3}), "JT3", ""},
      {"too few corrections", false, file(false, {jt1, hole("JT2", {"0,1", kTen, kTen, "1"}), jt3}),
       "JT3", "数据不够....in unit---ci"},
      {"too few corrections, a comma after the last", false,
       file(false, {jt1, hole("JT2", {"0,1,", kTen, kTen, "1"}), jt3}), "JT3",
       "数据不够....in unit---ci"},
      {"too many corrections", false,
       file(false, {jt1, hole("JT2", {kTen + ",11,12,13,14,15,16,17,18,19,20,21", kTen}), jt3}),
       "JT3", "修正值超过20个"},
      {"a header without depth", false, file(false, {jt1, hole("JT2", {"0"}, "JT2,L2"), jt3}),
       "JT3", "孔位描述不准确"},
      {"a header too deep", false, file(false, {jt1, hole("JT2", {}, "JT2,L,D,E,15,1"), jt3}),
       "JT9", "超过14.0米"},
      {"GBK texts in the header and the lines", false,
       file(false, {jt1, hole("JT2", {"0,一,2", "1,二,3", kTen, "三"}, "JT2,北京,D,E,2.5,1"), jt3}),
       "JT3", ""},
      {"a lone CR splitting a reading line", false,
       file(false, {jt1, hole("JT2", {"0", "1,2\r3,4"}, "JT2,L,D,E,0.5,1"), jt3, jt4}), "JT9",
       "孔位描述不准确"},
      {"the file ending inside a hole", false,
       file(false, {jt1, hole("JT2"), hole("JT3", {"0,1,2", kTen})}), "JT9", "文件已读完"},
      {"the last hole followed by empty lines", false,
       file(false, {jt1, hole("JT2"), jt3}, {"", ""}), "JT9", ""},
      {"a refused layering line", true, file(true, {jt1, hole("JT2", {}, {}, "2,2,1"), jt3, jt4}),
       "JT4", "钻孔JT2的分层数据不成立"},
      {"a layering depth after the last out of order", true,
       file(true, {jt1, hole("JT2", {}, {}, "1,2.5,1"), jt3}), "JT3", "H(K)<H(K-1)"},
      {"a layering line with GBK text", true, file(true, {jt1, hole("JT2", {}, {}, "2,1,二"), jt3}),
       "JT3", "分层"},
      {"a result file ending after the readings", true,
       file(true, {jt1, hole("JT2"), hole("JT3", {"0,1,2", kTen, kTen, "1"})}), "JT9",
       "文件已读完"},
      {"a result file's last hole", true, file(true, {jt1, hole("JT2"), jt3}, {""}), "JT9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = put(c.result ? "P.RLT" : "P.DAT", c.lines);
    WindowRun probe(dir), walk(dir), goTo(dir);
    for (WindowRun* r : {&probe, &walk, &goTo}) {
      r->form().click(cpt::ctl::cmdinit_data);
      r->d.open(path);
      r->form().click(cpt::ctl::cmdopenfile);
    }
    // The holes 下一孔 reads up to the sought one, a fault or the last hole:
    // a click past the last one reads nothing and turns the button off.
    int steps = 0;
    while (!sameUCase(probe.w->state().HoleNo.str(), c.sought) && probe.w->dataFileOpen()) {
      probe.form().click(cpt::ctl::cmdnext_rlt);
      if (!probe.form().at(cpt::ctl::cmdnext_rlt).enabled) break;
      ++steps;
    }
    ASSERT_GT(steps, 0);
    for (int i = 0; i < steps; ++i) walk.form().click(cpt::ctl::cmdnext_rlt);
    const WindowRun::Seen walked = walk.seen();
    goTo.form().type(cpt::ctl::txtgotono, c.sought);
    goTo.form().click(cpt::ctl::cmdgotono);
    const WindowRun::Seen reached = goTo.seen();
    EXPECT_EQ(reached.told, walked.told);
    EXPECT_EQ(reached.state, walked.state);
    EXPECT_EQ(reached.boxes, walked.boxes);
    EXPECT_EQ(reached.enabled, walked.enabled);
    EXPECT_EQ(reached.open, walked.open);
    if (c.told.empty()) {
      EXPECT_THAT(reached.told, ::testing::IsEmpty());
    } else {
      EXPECT_THAT(reached.told, ::testing::Contains(::testing::HasSubstr(c.told)));
    }
    EXPECT_EQ(goTo.written("GOTO"), walk.written("WALK"));
    EXPECT_EQ(goTo.d.told, walk.d.told);
  }
}

// The hole file itself, over files of lines made at random from the pieces
// of hole lines and the bytes that trouble them: passing every hole it can
// tells, hole for hole, what reading each in full tells, and the last hole
// read (the one a go-to ends on) is the same. So does a hole file opened
// where the full read stood before any of its holes, from the state the
// heading left in the mode the holes before had set: no hole takes anything
// else from the holes before it.
TEST_F(Holes, PassingOrReadingOnFromAPlaceTellsWhatReadingTheHolesDoesOverRandomFiles) {
  std::mt19937 random(20270101);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
  // A depth with the reading lines and corrections it takes.
  const struct {
    std::string text;
    int rows, corrections;
  } depths[] = {{"0.5", 1, 1},  {"1", 1, 2},  {"2.5", 3, 3}, {"13.9", 14, 14}, {"14", 14, 15},
                {"14", 14, 15}, {"15", 0, 0}, {"x", 0, 1},   {"-1", 0, 0}};
  const std::vector<std::string> values{"1", " 2.5 ", "", "x", "一", "1E3", "-3", "40.5", " "},
      layerings{"1,0.5", "2,1,2.5", "2,2,1", "1,2.5,1", "0", "41", "", "3,1,2", "2,1,二"};
  // One line of n fields, now and then with a comma after the last or a CR
  // inside.
  auto fields = [&](int n) {
    std::string line;
    for (int k = 0; k < n; ++k) line += (k ? "," : "") + pick(values);
    if (upTo(6) == 0) line += ",";
    if (upTo(40) == 0) line.insert(line.size() / 2, "\r");
    return line;
  };
  std::size_t told = 0;
  for (int file = 0; file < 300; ++file) {
    const bool result = file % 2 == 1;
    std::vector<std::string> lines{result ? "\"A\",\"B\",\"C\"" : "A,B,C"};
    const int holes = 2 + upTo(4);
    for (int h = 1; h <= holes; ++h) {
      // Mostly a hole as it should be, now and then one field or line off.
      const auto& depth = depths[upTo(static_cast<int>(std::size(depths)) - 1)];
      std::string header = "JT" + std::to_string(h) + ",L,D,E," + depth.text;
      if (upTo(8) != 0) header += "," + pick({"1", "0", "1.5"});
      lines.push_back(header);
      lines.push_back(fields(upTo(4) == 0 ? upTo(22) : depth.corrections));
      const int rows = upTo(8) == 0 ? upTo(15) : depth.rows;
      for (int i = 0; i < rows; ++i) lines.push_back(fields(upTo(8) == 0 ? upTo(12) : 10));
      if (result) lines.push_back(pick(layerings));
      if (upTo(10) == 0) lines.push_back("");
    }
    // Empty lines after the last hole end the file, however many there are.
    if (upTo(2) == 0) lines.insert(lines.end(), 40, "");
    const std::string path = put(result ? "R.RLT" : "R.DAT", lines);
    SCOPED_TRACE(::testing::PrintToString(lines));
    struct Read {
      std::vector<std::string> told, state;
      std::vector<HoleFile::Place> places;  // before each hole
      std::vector<std::size_t> toldBefore;  // how much was told before each hole
      std::vector<Value> modes;             // the mode before each hole
    };
    CptState headed;
    headed.ResultMode = Value(result ? "Y" : "N");
    HoleFile(path).readHeading(headed);
    auto readOn = [&](HoleFile& f, CptState s) {
      Read r;
      while (!f.atEnd()) {
        r.places.push_back(f.place());
        r.toldBefore.push_back(r.told.size());
        r.modes.push_back(s.ResultMode);
        const HoleStep step = f.next(s);
        for (const HoleMessage& m : step.messages)
          r.told.push_back(std::to_string(static_cast<int>(m.kind)) + "|" + m.title + "|" + m.text +
                           "|" + std::to_string(m.line) + "|" + m.hole);
        if (step.fault()) break;
      }
      r.state = holeState(s);
      return r;
    };
    auto read = [&](bool passing) {
      CptState s;
      s.ResultMode = headed.ResultMode;
      HoleFile f(path);
      f.readHeading(s);
      if (passing) f.passUnless([](const CptState&) { return false; });
      return readOn(f, s);
    };
    const Read whole = read(false), passed = read(true);
    EXPECT_EQ(passed.told, whole.told);
    EXPECT_EQ(passed.state, whole.state);
    for (std::size_t k = 0; k < whole.places.size(); ++k) {
      SCOPED_TRACE("read on before hole " + std::to_string(k + 1));
      HoleFile f(path, whole.places[k]);
      CptState from = headed;
      from.ResultMode = whole.modes[k];
      const Read on = readOn(f, from);
      EXPECT_EQ(on.told, std::vector<std::string>(
                             whole.told.begin() + static_cast<std::ptrdiff_t>(whole.toldBefore[k]),
                             whole.told.end()));
      EXPECT_EQ(on.state, whole.state);
    }
    told += whole.told.size();
  }
  EXPECT_GT(told, 300u);  // the files tell something, not only read well
}

// A place of a file replaced under its name since (another program saved
// it) is not a place of the new file: reading on from it is refused, and
// the file as it is now reads from its start.
TEST_F(Holes, APlaceInAFileReplacedSinceIsRefused) {
  std::vector<std::string> lines{"\"A\",\"B\",\"C\""};
  for (const char* no : {"JT1", "JT2"}) {
    lines.push_back(std::string(no) + ",L,D,E, 1 , 1 ");
    lines.push_back(" 0 , 0 ,");
    lines.push_back(kTen);
    lines.push_back(" 1 , 1 ");
  }
  const std::string path = put("R.RLT", lines);
  CptState s;
  s.ResultMode = Value("Y");
  HoleFile first(path);
  first.readHeading(s);
  ASSERT_TRUE(first.next(s).read);
  const HoleFile::Place second = first.place();
  HoleFile(path, second);  // the same file: read on
  kv::replaceFile(path, slurp(path));
  try {
    HoleFile again(path, second);
    ADD_FAILURE() << "a place of the replaced file was read on";
  } catch (const ReadError& e) {
    EXPECT_EQ(e.cause(), "文件在读取中被替换，请重新打开");
    EXPECT_EQ(e.file(), path);
  }
}

// In result-file mode every hole read on the way is calculated, the found one
// too; the window is cleared at the end, so no chart is drawn on the way.
TEST_F(Holes, GoToInAResultFileCalculatesEveryHoleItPasses) {
  std::vector<std::string> lines{"\"A\",\"B\",\"C\""};
  for (const char* no : {"JT1", "JT2", "JT3", "JT4"}) {
    lines.push_back(std::string(no) + ",L,D,E, 1 , 1 ");
    lines.push_back(" 0 , 0 ,");
    lines.push_back(kTen);
    lines.push_back(" 1 , 1 ");
  }
  start();
  open(put("G.RLT", lines));
  screen.ops.clear();
  form().type(cpt::ctl::txtgotono, "JT3");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(st().HoleNo, Value("JT3"));
  EXPECT_EQ(st().LayerPs[1].num(), 1);  // Int(55 / 100 + 0.5)
  std::vector<std::string> charted;
  for (const auto& op : screen.texts())
    if (op.text.rfind("工程名称：", 0) == 0) charted.push_back(op.text);
  EXPECT_THAT(charted, ::testing::IsEmpty());
  ASSERT_FALSE(screen.ops.empty());
  EXPECT_EQ(screen.ops.back().type, CanvasOp::Type::Cls);
  EXPECT_TRUE(d.messages().empty());
}

// A hole passed or found by the go-to keeps the layer means as its chart
// shows them: at most 60.
TEST_F(Holes, GoToLimitsTheLayerMeansAsTheChartDoes) {
  start();
  open(put("M.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,", kTen, " 1 , 1 ",
                     "JT2,L,D,E, .5 , 1 ", " 0 ,", "700,700,700,700,700", " 1 , .5 "}));
  form().type(cpt::ctl::txtgotono, "JT2");
  form().click(cpt::ctl::cmdgotono);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().LayerPs[1].num(), 60);  // Int(3500 / 50 + 0.5) = 70 on the chart's scale
}

}  // namespace
}  // namespace kv::cpt::testing
