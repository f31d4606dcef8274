// The settlement panel and its calculation.
#include <gmock/gmock.h>

#include <cmath>

#include "cpt/controls.h"
#include "cpt_fixture.h"

namespace kv::cpt::testing {
namespace {

// Drives the settlement panel through its controls and checks the captions, stored inputs and
// messages it leaves. The usual path is to write a layered result file, open it, double-click
// Label2, fill in angle, pressure and width, then click the first panel button and read the result
// label. The modulus comes from basic.dat unless rjbasic.dat has a row for the layer's mean Ps, so
// both files must be in place before that click. Faults must leave the result label at its opening
// text.
class Settlement : public CptFixture {
 protected:
  void SetUp() override {
    CptFixture::SetUp();
    // ModulusTable(20) = 50: Es 5000 kPa for a layer of mean Ps 2.0 MPa.
    std::string basic = slurp(dir / "basic.dat");
    // The line end is part of the search text, so only a whole value of 87 matches. Were the row
    // absent, find would give npos and replace would throw, so the tests cannot run on an
    // unpatched table.
    const std::string row = "2.349,87\r\n";
    basic.replace(basic.find(row), row.size(), "2.349,50\r\n");
    std::ofstream(dir / "basic.dat", std::ios::binary) << basic;
    rjbasic({"1.0,3000,0,0,0,0,0,0"});
  }
  // Removes the lower-case file first, so that a test passing another spelling of the name leaves
  // just one candidate in the directory.
  void rjbasic(const std::vector<std::string>& lines, const std::string& name = "rjbasic.dat") {
    fs::remove(dir / "rjbasic.dat");
    put(name, lines);
  }
  // A 5 m hole reading `reading` throughout (LayerPs reading/10), opened as a
  // result file with the given layering line.
  void openHole(const std::string& layering, const std::string& reading = "200") {
    // The depth of 5 needs six values on the third line, one for each whole metre from 0 to 5, and
    // then five lines of ten readings. The factor of 1 leaves the readings unscaled, so 200
    // becomes a layer mean of 20, which is 2.0 MPa.
    std::vector<std::string> lines{"\"A\",\"B\",\"C\"", "JT1,L,D,E, 5 , 1 ",
                                   " 0 , 0 , 0 , 0 , 0 , 0 ,"};
    std::string ten = reading;
    for (int j = 2; j <= 10; ++j) ten += "," + reading;
    for (int i = 0; i < 5; ++i) lines.push_back(ten);
    lines.push_back(layering);
    // Starts the program on the first call only, so a loop can open one hole after another in the
    // same session.
    if (!w) start();
    open(put("S.RLT", lines));
  }
  void inputs(const char* angle, const char* pressure, const char* width) {
    form().type(cpt::ctl::txtJCCJ[0], angle);
    form().type(cpt::ctl::txtJCCJ[1], pressure);
    form().type(cpt::ctl::txtJCCJ[2], width);
  }
  const std::string& result() { return form().at(cpt::ctl::lblJCCJ[3]).caption; }
};

TEST_F(Settlement, PanelOpensFromLabel2AndCoversTheCommandButtons) {
  openHole(" 2 , 1 , 5 ");
  form().dblClick(cpt::ctl::Label2);
  EXPECT_TRUE(form().at(cpt::ctl::SSPAN).visible);
  EXPECT_FALSE(form().at(cpt::ctl::Frame1).enabled);
  // Frame1 is disabled while the panel is open, so a click on a button behind it throws instead of
  // acting.
  EXPECT_THROW(form().click(cpt::ctl::cmdnext_rlt), std::logic_error);
  EXPECT_TRUE(form().reachable(cpt::ctl::mnufile_init_data));  // the menus stay usable
  EXPECT_EQ(form().at(cpt::ctl::lblTitle[0]).caption, "沉降计算");
  EXPECT_EQ(form().at(cpt::ctl::lblTitle[1]).caption, "静探孔编号：JT1  共分2层");
  EXPECT_EQ(form().at(cpt::ctl::lblTitle[2]).caption, "开始处理第1层");
  EXPECT_EQ(result(), "路基沉降量 厘米");
  EXPECT_EQ(form().at(cpt::ctl::lblJCCJ[0]).caption, "地基应力扩散角");
  EXPECT_EQ(form().at(cpt::ctl::cmdCJJS_next[1]).caption, "结束处理");

  form().click(cpt::ctl::cmdCJJS_next[1]);
  EXPECT_FALSE(form().at(cpt::ctl::SSPAN).visible);
  EXPECT_TRUE(form().reachable(cpt::ctl::cmdnext_rlt));
}

TEST_F(Settlement, FocusOnAnInputSelectsItsWholeText) {
  openHole(" 1 , 2 ");
  std::vector<std::string> selected;
  form().selectAllRequested = [&](const ControlId& key) { selected.push_back(key.str()); };
  form().focus(cpt::ctl::txtno);  // a description box keeps the caret where it lands
  form().dblClick(cpt::ctl::Label2);
  // The boxes are visited out of index order, so the list shows that selection follows the focus.
  // txtno, focused earlier, must add no entry.
  for (const ControlId& key : std::initializer_list<ControlId>{
           cpt::ctl::txtJCCJ[2], cpt::ctl::txtJCCJ[0], cpt::ctl::txtJCCJ[1]})
    form().focus(key);
  EXPECT_THAT(selected, ::testing::ElementsAre("txtJCCJ(2)", "txtJCCJ(0)", "txtJCCJ(1)"));
}

TEST_F(Settlement, WorkedExampleAndItsInputsStayReadable) {
  openHole(" 1 , 2 ");
  form().dblClick(cpt::ctl::Label2);
  inputs("0", "100", "2");
  form().click(cpt::ctl::cmdCJJS_next[0]);
  // With no spread the full pressure acts over the whole layer: 2 m x 100 kPa / 5000 kPa = 0.04 m.
  // The default row is for Ps 1.0 and does not apply to a layer of 2.0, so the basic.dat modulus
  // is used.
  EXPECT_EQ(result(), "地基沉降量4.000厘米");
  EXPECT_EQ(form().at(cpt::ctl::lblTitle[2]).caption, "完成处理第1层");
  EXPECT_EQ(st().Fijc.num(), 0);
  EXPECT_EQ(st().Bjc.num(), 2);
  EXPECT_EQ(st().Pijc, 100.0f);
  EXPECT_EQ(d.eventsRun, 1);
  EXPECT_TRUE(d.messages().empty());
}

TEST_F(Settlement, StepsModuliAndWidths) {
  // Each step takes the pressure at its own bottom, with the width grown by 2 x depth x
  // tan(angle). For 2.4 m at 30 degrees that is 200 / (2 + 4.8 x 0.577) = 41.9 kPa, and 41.9 x 2.4
  // / 5000 gives 2.012 cm. At 2.5 m there are two steps of 1.25 m with 58.1 and 40.9 kPa, together
  // 2.475 cm.
  const struct {
    const char* what;
    const char* layering;
    std::vector<std::string> rjbasic;
    const char* angle;
    const char* pressure;
    const char* width;
    const char* result;
    const char* reading = "200";  // of the whole hole
  } cases[] = {
      {"2.4 m is one step", " 1 , 2.4 ", {}, "30", "100", "2", "地基沉降量2.012厘米"},
      {"2.5 m is two steps", " 1 , 2.5 ", {}, "30", "100", "2", "地基沉降量2.475厘米"},
      {"5.0 m is three steps", " 1 , 5 ", {}, "30", "100", "2", "地基沉降量3.696厘米"},
      {"a row for Ps 2.0 replaces the sheet modulus",
       " 1 , 2 ",
       {"2.0,10000,1,1,1,1,1,1"},
       "0",
       "100",
       "2",
       "地基沉降量2.000厘米"},
      {"theta 0 sums thickness x pressure / Es",
       " 2 , 1 , 2 ",
       {},
       "0",
       "61.5",
       "2",
       "地基沉降量2.460厘米"},
      {"0.0123 m shows as 1.230 cm", " 1 , 1 ", {}, "0", "61.5", "3", "地基沉降量1.230厘米"},
      {"a width below 0.15 stops at once",
       " 1 , 2 ",
       {},
       "0",
       "100",
       "0.000",
       "地基沉降量0.000厘米"},
      {"a narrow width stops before a layer without modulus is divided",
       " 1 , 2 ",
       {},
       "0",
       "100",
       "0.1",
       "地基沉降量0.000厘米",
       "0"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list stands for the default row here. The file is rewritten for each case, or the
    // Ps 2.0 row of one case would change the modulus of those after it.
    rjbasic(c.rjbasic.empty() ? std::vector<std::string>{"1.0,3000,0,0,0,0,0,0"} : c.rjbasic);
    openHole(c.layering, c.reading);
    form().dblClick(cpt::ctl::Label2);
    inputs(c.angle, c.pressure, c.width);
    form().click(cpt::ctl::cmdCJJS_next[0]);
    EXPECT_EQ(result(), c.result);
    form().click(cpt::ctl::cmdCJJS_next[1]);
  }
  EXPECT_TRUE(d.messages().empty());
}

TEST_F(Settlement, FaultsStopWithAMessageAndKeepThePanelOpen) {
  // In this table an empty rjbasic list means that the file is absent, unlike in the table of the
  // steps test.
  const struct {
    const char* what;
    std::vector<std::string> rjbasic;
    const char* reading;  // of the whole hole
    std::vector<std::string> inMessage;
  } cases[] = {
      {"missing file", {}, "200", {"rjbasic.dat", "无法打开文件"}},
      {"short line", {"1.0,3000,0,0,0,0,0,0", "2.0,4000,0,0"}, "200", {"第2行", "只有4个数"}},
      {"a lone zero is a short line", {"1.0,3000,0,0,0,0,0,0", "0"}, "200", {"第2行", "只有1个数"}},
      {"long line", {"2.0,4000,0,0,0,0,0,0,9"}, "200", {"第1行", "多于8个数"}},
      {"not a number", {"2.0,4千,0,0,0,0,0,0"}, "200", {"第1行", "第2个数“4千”不是数字"}},
      {"a huge field is quoted cut short",
       {"2.0," + std::string(5000, 'x') + "千,0,0,0,0,0,0"},
       "200",
       {"第2个数“" + std::string(40, 'x') + "…”不是数字"}},
      {"Ps above 6.0", {"6.1,3000,0,0,0,0,0,0"}, "200", {"第1行", "0～6.0"}},
      {"no modulus", {"0,5000,0,0,0,0,0,0"}, "0", {"压缩模量为0"}},
      {"negative mean Ps", {"1.0,3000,0,0,0,0,0,0"}, "-100", {"第1层", "-10", "超出0～60"}},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rjbasic.empty())
      fs::remove(dir / "rjbasic.dat");
    else
      rjbasic(c.rjbasic);
    openHole(" 1 , 2 ", c.reading);
    form().dblClick(cpt::ctl::Label2);
    inputs("0", "100", "2");
    // The answer has to be queued before the click, because the message comes up while the click
    // is being handled.
    d.message();
    form().click(cpt::ctl::cmdCJJS_next[0]);
    ASSERT_EQ(d.messages().size(), 1u);
    for (const auto& part : c.inMessage)
      EXPECT_NE(d.messages()[0].find(part), std::string::npos) << d.messages()[0];
    EXPECT_TRUE(form().at(cpt::ctl::SSPAN).visible);
    EXPECT_EQ(result(), "路基沉降量 厘米");
    form().click(cpt::ctl::cmdCJJS_next[1]);
    // messages() gathers from what has been shown so far, so without this the count of one would
    // fail in the next case.
    d.shown.clear();
  }
}

TEST_F(Settlement, PressureBeyondASingleStopsWithAMessage) {
  openHole(" 1 , 2 ");
  form().dblClick(cpt::ctl::Label2);
  // A single holds up to about 3.4E38, so 1E39 is a valid number that still cannot be stored as
  // the pressure.
  inputs("0", "1E39", "2");
  d.message();
  form().click(cpt::ctl::cmdCJJS_next[0]);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("基底压力1E39超出单精度数的范围"), std::string::npos)
      << d.messages()[0];
  EXPECT_EQ(result(), "路基沉降量 厘米");
}

TEST_F(Settlement, SettlementBeyondAnyNumberStopsWithAMessage) {
  // Each entry fits its field, but the load width x pressure overflows.
  openHole(" 1 , 2 ");
  form().dblClick(cpt::ctl::Label2);
  // The product is 1E330, past the double limit of about 1.8E308, although 1E30 fits a single and
  // 1E300 a double.
  inputs("0", "1E30", "1E300");
  d.message();
  form().click(cpt::ctl::cmdCJJS_next[0]);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("沉降量超出数值范围"), std::string::npos) << d.messages()[0];
  EXPECT_EQ(result(), "路基沉降量 厘米");
  EXPECT_TRUE(form().at(cpt::ctl::SSPAN).visible);
}

TEST_F(Settlement, MeanThatIsNoNumberStopsWithAMessage) {
  // Readings beyond any range on both sides would leave no mean; the test
  // sets the layer's mean in the state directly.
  openHole(" 1 , 2 ");
  // Set after the hole is opened, since opening computes the layer means anew. NaN compares false
  // with both limits, so a check that only asks whether the mean is below 0 or above 60 would let
  // it through.
  st().LayerPs[1] = Value(std::nan(""));
  form().dblClick(cpt::ctl::Label2);
  inputs("0", "100", "2");
  d.message();
  form().click(cpt::ctl::cmdCJJS_next[0]);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("超出0～60"), std::string::npos) << d.messages()[0];
  EXPECT_EQ(result(), "路基沉降量 厘米");
}

TEST_F(Settlement, ShippedParametersFileLoadsWhole) {
  // SetUp has already written a small rjbasic.dat, so the copy must be allowed to overwrite it.
  fs::copy_file(fs::path(KORVANE_PROGRAMDIR) / "rjbasic.dat", dir / "rjbasic.dat",
                fs::copy_options::overwrite_existing);
  openHole(" 1 , 2 ");
  form().dblClick(cpt::ctl::Label2);
  inputs("0", "100", "2");
  form().click(cpt::ctl::cmdCJJS_next[0]);
  // Its row for Ps 2.0 holds Es 8700 kPa: 2 x 100 / 8700 m.
  EXPECT_EQ(result(), "地基沉降量2.299厘米");
  EXPECT_TRUE(d.messages().empty());
}

TEST_F(Settlement, ParametersFileNameIsMatchedWithoutRegardToCase) {
  // The blank line between the rows must be accepted too. Only the Ps 2.0 row gives 2 x 100 /
  // 10000 = 0.02 m; the basic.dat modulus would give 4.000 cm.
  rjbasic({"2.0,10000,0,0,0,0,0,0", "", "1.0,3000,0,0,0,0,0,0"}, "RJBASIC.DAT");
  openHole(" 1 , 2 ");
  form().dblClick(cpt::ctl::Label2);
  inputs("0", "100", "2");
  form().click(cpt::ctl::cmdCJJS_next[0]);
  EXPECT_EQ(result(), "地基沉降量2.000厘米");
}

}  // namespace
}  // namespace kv::cpt::testing
