/*
 * Drives the soil window through its form to check how samples are read from a data file. A test
 * writes container libraries and a data file, loads and opens them, then clicks calculate, which
 * reads the next sample and shows its rows in labels and text boxes. After a line of four counts
 * come the pycnometer, ring and water rows and, when the fourth count is 1, two depth rows and six
 * box rows. Answers to dialogs are queued before the click that raises them, and a sample on show
 * is dropped with cmdnosave before the next is calculated.
 */
#include "soil_harness.h"
#include "soillab/controls.h"

namespace kv::soil::test {
namespace {

using Samples = SoilHarness;

TEST_F(Samples, RecordsFollowOneAnotherAndFillTheirRows) {
  standardLibraries();
  // Counts 2, 0, 2 without limits, directly followed by a sample with limits
  // whose last field has no line end.
  writeBytes(
      path("S.DAT"),
      gbkLines({"\"标题\",\"二\",\"三\"", "\"K1+100\",0.5,\"S-1\"", "2,0,2,0", "1,60,156.3",
                "1,60,156.3", "1,45,40", "2,45,40", "\"K1+200\",1.5,7", "0,1,0,1", "1,160",
                "5,10,18", "5,10,18.5", "1,46,40", "2,46,40", "3,53,45", "4,53,45", "5,48,40"}) +
          utf8ToGbk("6,48,40"));
  loadLibraries();
  openData("S.DAT");
  EXPECT_EQ(st().HeadItem3, Value("三"));
  form().click(soil::ctl::cmdmain_calculate);
  EXPECT_EQ(text(soil::ctl::txtwz), "K1+100");
  EXPECT_EQ(text(soil::ctl::txtdeep), "0.5");
  EXPECT_EQ(caption(soil::ctl::lblbz[1]), "比重瓶编号1");
  EXPECT_EQ(caption(soil::ctl::lblhsl[1]), "铝盒编号2");
  // Row 2,45,40 with a box mass of 20: (45 - 40) / (40 - 20) = 0.25, shown in percent.
  EXPECT_EQ(text(soil::ctl::txthsl[1]), "25.0000");
  // A ring count of 0 leaves the ring rows blank, although water rows follow: a reader that lost
  // its place would put 1,45,40 here. The limit rows are blank and disabled because the fourth
  // count is 0.
  EXPECT_EQ(text(soil::ctl::txthd[0]), "");
  EXPECT_EQ(caption(soil::ctl::lblhd[0]), "");
  EXPECT_EQ(text(soil::ctl::txtsyx[0]), "");
  EXPECT_FALSE(form().at(soil::ctl::chksyx[0]).enabled);
  EXPECT_EQ(caption(soil::ctl::lblsyxh1[0]), "");
  EXPECT_TRUE(form().at(soil::ctl::cmdmain_calculate).enabled);
  form().click(soil::ctl::cmdnosave);

  // The second sample has no pycnometer or water rows, so what the first left in those boxes has
  // to be gone. Its depth rows differ only in the last value, 18.5, which shows that the second
  // row lands in the second set of labels.
  form().click(soil::ctl::cmdmain_calculate);
  EXPECT_EQ(text(soil::ctl::txtno), "7");
  EXPECT_EQ(caption(soil::ctl::lblhd[0]), "环刀编号 1");
  EXPECT_EQ(text(soil::ctl::txtbz[0]), "");
  EXPECT_EQ(caption(soil::ctl::lblbz[0]), "");
  EXPECT_EQ(caption(soil::ctl::lblsyxh2[2]), "18.5");
  EXPECT_EQ(caption(soil::ctl::lblsyx[5]), "铝盒编号6");
  EXPECT_EQ(text(soil::ctl::txtsyx[5]), "40.0000");
  // The last field ends with the file instead of a line end. It still counts as complete, and with
  // nothing left to read the file is closed and calculate is disabled.
  EXPECT_FALSE(window->dataFileOpen());
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
  EXPECT_TRUE(dialogs.messages().empty());
}

// A sample file saved as UTF-8 is read as GBK, as before, after one warning
// on open that names it; in GBK the same file opens without one.
TEST_F(Samples, AUtf8FileIsReadAsBeforeAfterOneWarning) {
  standardLibraries();
  loadLibraries();
  const std::string data =
      "\"标题\",\"二\",\"三\"\r\n\"K1+100左\",0.5,\"S-1\"\r\n1,0,0,0\r\n1,60,156.3\r\n";
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8);
    const std::string name = utf8 ? "U.DAT" : "G.DAT";
    writeBytes(path(name), utf8 ? data : utf8ToGbk(data));
    const std::string warning =
        "文件似乎是 UTF-8 编码，本程序按 GBK 读取，其中的中文将显示为乱码。请先将文件转换为 GBK "
        "编码：" +
        path(name);
    // Forget the dialogs of the pass before, so that the GBK pass can expect an empty message
    // list.
    dialogs.shown.clear();
    dialogs.open(path(name));
    if (utf8) dialogs.message(Answer::OK, warning);
    form().click(soil::ctl::cmdmain_openfile);
    form().click(soil::ctl::cmdmain_calculate);
    EXPECT_EQ(dialogs.messages(),
              utf8 ? std::vector<std::string>{warning} : std::vector<std::string>{});
    // The UTF-8 bytes taken as GBK give garbled text. The expected value is made by the same
    // misreading, so the test needs no garbled literal.
    EXPECT_EQ(text(soil::ctl::txtwz), utf8 ? gbkToUtf8("K1+100左") : "K1+100左");
    EXPECT_EQ(dialogs.pending(), 0u);
    form().click(soil::ctl::cmdnosave);
    form().click(soil::ctl::cmdmain_next);
    loadLibraries();
  }
}

// Container numbers are read as values, as the libraries read theirs: a text
// number finds the pycnometer or ring of that text. Weighing boxes are whole
// numbers in their library, so a text box number finds none and its row has
// no value.
TEST_F(Samples, TextContainerNumbersAreFoundAsTheLibrariesHoldThem) {
  file("BZP.DAT", {"no,full,empty", "A1,150.000,50.000"});
  file("HD.DAT", {"no,mass,volume", "\"12\",40,60", "R2,40,60"});
  file("LH.DAT", {"no,mass", "1,20"});
  // The counts ask for one pycnometer, two rings and two boxes. A1 gives (60 - 50) / (60 - 50 +
  // 150 - 156.3) = 2.7027, and both rings give (160 - 40) / 60 = 2. The unquoted 12 here has to
  // match the quoted "12" in the ring library.
  firstSample(
      {"t,a,b", "K,1,S", "1,2,2,0", "A1,60,156.3", "R2,160", "12,160", "B7,45,40", "1,45,40"});
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  EXPECT_EQ(caption(soil::ctl::lblbz[0]), "比重瓶编号A1");
  EXPECT_EQ(text(soil::ctl::txtbz[0]), "2.7027");
  EXPECT_EQ(caption(soil::ctl::lblhd[0]), "环刀编号R2");
  EXPECT_EQ(text(soil::ctl::txthd[0]), "2.0000");
  EXPECT_EQ(caption(soil::ctl::lblhd[1]), "环刀编号 12");  // the text "12" holds the number 12
  EXPECT_EQ(text(soil::ctl::txthd[1]), "2.0000");
  EXPECT_EQ(caption(soil::ctl::lblhsl[0]), "铝盒编号B7");
  EXPECT_EQ(text(soil::ctl::txthsl[0]), "");
  // A row without a value cannot be confirmed, so its check box is disabled; the row after it is
  // still calculated.
  EXPECT_FALSE(form().at(soil::ctl::chkhsl[0]).enabled);
  EXPECT_EQ(text(soil::ctl::txthsl[1]), "25.0000");
  EXPECT_EQ(caption(soil::ctl::lblbz_g), "G=2.70");
}

TEST_F(Samples, BadRecordsStopWithAMessageAndCloseTheFile) {
  struct Case {
    const char* name;
    std::initializer_list<std::string> lines;
    std::string expect;  // part of the message
  };
  // Limits are 3 pycnometers, 3 rings and 6 water rows. The cases with too high a count have too
  // few rows or none, yet expect the message about the count: it is checked before any row is
  // read. The count 4.5 is quoted as written, not rounded.
  const Case cases[] = {
      {"record ends early",
       {"t,a,b", "K,1,S-9", "1,0,0,0", "1,60"},
       "第 1 个样品（试样编号 S-9）不完整"},
      {"count above 3", {"t,a,b", "K,1,S", "4,0,0,0", "1,60,156.3"}, "比重试验个数 4 大于 3"},
      {"count above 6", {"t,a,b", "K,1,S", "0,0,7,0"}, "含水量试验个数 7 大于 6"},
      {"count beyond any whole number",
       {"t,a,b", "K,1,S", "1E30,0,0,0"},
       "比重试验个数 1E+30 大于 3"},
      {"count 4.5: five rows", {"t,a,b", "K,1,S", "0,4.5,0,0"}, "容重试验个数 4.5 大于 3"},
      {"count not a number", {"t,a,b", "K,1,S", "0,x,0,0"}, "容重试验个数“x”不是数字"},
      {"mass not a number", {"t,a,b", "K,1,S", "0,1,0,0", "1,abc"}, "环刀加土质量“abc”不是数字"},
      {"a huge field is quoted cut short",
       {"t,a,b", "K,1,S", "0,1,0,0", "1," + std::string(3000, 'a')},
       "环刀加土质量“" + std::string(40, 'a') + "…”不是数字"},
  };
  standardLibraries();
  loadLibraries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("S.DAT", c.lines);
    form().click(soil::ctl::cmdmain_next);
    openData("S.DAT");
    dialogs.message();
    form().click(soil::ctl::cmdmain_calculate);
    // Messages pile up over the cases. Without this stop, a case that raised none would be checked
    // against the message of the case before.
    ASSERT_EQ(dialogs.pending(), 0u);
    const std::string msg = dialogs.messages().back();
    EXPECT_NE(msg.find(path("S.DAT")), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
    EXPECT_FALSE(window->dataFileOpen());
    EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
    EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
    // After a bad record the user can still leave this file and open another.
    EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_next));
  }
}

// Empty lines an editor leaves after the last sample end the file: the sample
// just read is the last, with no message.
TEST_F(Samples, EmptyLinesAfterTheLastSampleEndTheFile) {
  standardLibraries();
  loadLibraries();
  // The first line end of a tail closes the row 1,160; what follows it is empty lines. CR LF, LF
  // and CR alone, and mixtures of them, count alike.
  for (const char* tail : {"\r\n", "\r\n\r\n", "\n\n\n", "\r\r", "\r\n\n\r"}) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    writeBytes(path("S.DAT"), "t,a,b\r\nK,1,S\r\n0,1,0,0\r\n1,160" + std::string(tail));
    form().click(soil::ctl::cmdmain_next);
    openData("S.DAT");
    form().click(soil::ctl::cmdmain_calculate);
    EXPECT_EQ(form().at(soil::ctl::txtdeep).text, "1");
    EXPECT_EQ(form().at(soil::ctl::txthd[0]).text, "2.0000");
    EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
    form().click(soil::ctl::cmdnosave);
  }
}

// Bytes other than line ends after the last sample are still a sample cut short.
TEST_F(Samples, ABlankLineAfterTheLastSampleIsReportedAtTheNextCalculation) {
  standardLibraries();
  file("S.DAT", {"t,a,b", "K,1,S", "0,1,0,0", "1,160", " "});
  loadLibraries();
  openData("S.DAT");
  form().click(soil::ctl::cmdmain_calculate);
  // The line holding one space keeps the file from being at its end, so the first sample is shown
  // without complaint and the message waits for the next calculation.
  EXPECT_TRUE(form().at(soil::ctl::cmdmain_calculate).enabled);  // a byte is left
  form().click(soil::ctl::cmdnosave);
  dialogs.message();
  form().click(soil::ctl::cmdmain_calculate);
  EXPECT_NE(dialogs.messages().back().find("在第 1 个样品之后没有完整的样品"), std::string::npos)
      << dialogs.messages().back();
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
}

TEST_F(Samples, HeadingOfAnEmptyFileIsReported) {
  writeBytes(path("S.DAT"), "");
  form().click(soil::ctl::cmdmain_next);
  // The message answer is queued with the file name because the heading is read on opening, before
  // any calculation.
  dialogs.open(path("S.DAT")).message();
  form().click(soil::ctl::cmdmain_openfile);
  EXPECT_NE(dialogs.messages().back().find("标题行不完整"), std::string::npos);
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
}

}  // namespace
}  // namespace kv::soil::test
