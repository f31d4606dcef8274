#include "soil_harness.h"
#include "soillab/controls.h"

namespace kv::soil::test {
namespace {

using Libraries = SoilHarness;

// n pycnometer records numbered 1..n (full 150, empty 50).
std::string pycnometers(int n, int firstNo = 1) {
  std::string s = "heading\r\n";
  for (int i = 0; i < n; ++i) s += std::to_string(firstNo + i) + ",150,50\r\n";
  return s;
}

TEST_F(Libraries, LookupRules) {
  // Record 501 is held but not searched; number 7 twice: the first wins;
  // a record over two lines; number 12.0 matches a row numbered 12.
  std::string bzp = "比重瓶库\r\n7,150,50\r\n7,150,40\r\n8\r\n150,50\r\n12.0,150,50\r\n";
  for (int i = 4; i < 500; ++i) bzp += "1000,150,50\r\n";
  bzp += "501,150,50\r\n";
  writeBytes(path("BZP.DAT"), utf8ToGbk(bzp));
  file("HD.DAT", {"h", "0,40,60", "3,40,1", "4,40,60"});
  file("LH.DAT", {"h", "0,20", "-5,20"});
  loadLibraries();
  ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0];
  EXPECT_EQ(st().BzpLibNo[500], Value(501.0));

  struct Case {
    const char* no;
    int want;  // entry found, -1 none
  } bz[] = {{"7", 0}, {"8", 2}, {"12", 3}, {"501", -1}, {"9", -1}};
  for (const Case& c : bz) EXPECT_EQ(findPycnometer(st(), Value(Val(c.no))), c.want) << c.no;
  EXPECT_EQ(findBox(st(), Value(-5.0)), 1);

  // Through the window: ring 3 has volume 1, ring 0 is never looked up.
  file("S.DAT",
       {"t,a,b", "K,1,S", "2,3,0,0", "7,60,156.3", "8,60,156.3", "3,160", "0,160", "4,160"});
  openData("S.DAT");
  form().click(soil::ctl::cmdmain_calculate);
  EXPECT_EQ(text(soil::ctl::txtbz[0]), "2.7027");  // (60-50) / (10+150-156.3)
  EXPECT_EQ(text(soil::ctl::txtbz[1]), "2.7027");
  EXPECT_EQ(text(soil::ctl::txthd[0]), "");
  EXPECT_FALSE(form().at(soil::ctl::chkhd[0]).enabled);
  EXPECT_EQ(caption(soil::ctl::lblhd[0]), "环刀编号 3");
  EXPECT_EQ(text(soil::ctl::txthd[1]), "");
  EXPECT_EQ(caption(soil::ctl::lblhd[1]), "");
  EXPECT_EQ(text(soil::ctl::txthd[2]), "2.0000");
}

TEST_F(Libraries, ShorterFileKeepsTheEntriesBehindIt) {
  writeBytes(path("BZP.DAT"), utf8ToGbk(pycnometers(20)));
  file("HD.DAT", {"h"});
  file("LH.DAT", {"h"});
  loadLibraries();
  writeBytes(path("BZP.DAT"), utf8ToGbk(pycnometers(10, 101)));
  loadLibraries();
  EXPECT_EQ(findPycnometer(st(), Value(101.0)), 0);
  EXPECT_EQ(findPycnometer(st(), Value(15.0)), 14);
  EXPECT_EQ(findPycnometer(st(), Value(5.0)), -1);
}

TEST_F(Libraries, NameIsMatchedWithoutRegardToCase) {
  file("bzp.dat", {"h", "3,150,50"});
  file("Hd.Dat", {"h"});
  file("LH.DAT", {"h"});
  loadLibraries();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(st().BzpFile.str(), path("bzp.dat"));
  EXPECT_EQ(st().BzpLibNo[0], Value(3.0));
}

TEST_F(Libraries, BadFilesStopWithAMessageAndKeepWhatWasRead) {
  struct Case {
    const char* name;
    std::string bzp, lh;
    std::string file;     // named in the message
    std::string where;    // the record and line named in the message
    int pycnometersKept;  // entries of the pycnometer file now in the table
  } cases[] = {
      {"missing", "", "h\r\n1,20\r\n", "BZP.DAT", "无法打开", 0},
      {"ends inside a record", "h\r\n1,150,50\r\n2,150\r\n", "h\r\n", "BZP.DAT",
       "第 2 条记录（第 3 行起）", 1},
      {"empty last line", "h\r\n1,150,50\r\n\r\n", "h\r\n", "BZP.DAT", "第 2 条记录", 1},
      {"502 records", pycnometers(502), "h\r\n", "BZP.DAT", "从第 502 条记录起", 501},
      {"box number text", "h\r\n1,150,50\r\n", "h\r\n1,20\r\nA7,20\r\n", "LH.DAT",
       "第 2 条记录（第 3 行）", 1},
      {"box number too large", "h\r\n1,150,50\r\n", "h\r\n40000,20\r\n", "LH.DAT", "第 1 条记录",
       1},
      {"box number not whole", "h\r\n1,150,50\r\n", "h\r\n12.5,20\r\n", "LH.DAT", "第 1 条记录", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("BZP.DAT"));
    if (!c.bzp.empty()) writeBytes(path("BZP.DAT"), c.bzp);
    file("HD.DAT", {"h", "1,40,60"});
    writeBytes(path("LH.DAT"), c.lh);
    st() = SoilRecord{};
    dialogs.message();
    loadLibraries();
    ASSERT_EQ(dialogs.pending(), 0u);
    const std::string msg = dialogs.messages().back();
    EXPECT_NE(msg.find(path(c.file)), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    // A stop in the first file leaves the other two unread, and says so.
    const bool first = c.file == "BZP.DAT";
    EXPECT_EQ(msg.find("环刀库文件和称量盒库文件未读入") != std::string::npos, first) << msg;
    EXPECT_EQ(st().HdLibNo[0].isEmpty(), first);
    int kept = 0;
    while (kept < kLibSize && !st().BzpLibNo[kept].isEmpty()) ++kept;
    EXPECT_EQ(kept, c.pycnometersKept);
    EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_openfile));
  }
}

TEST_F(Libraries, TheBoxTableHolds1001Records) {
  std::string lh = "h\r\n";
  for (int i = 1; i <= 1001; ++i) lh += std::to_string(i) + ",20\r\n";
  file("BZP.DAT", {"h"});
  file("HD.DAT", {"h"});
  writeBytes(path("LH.DAT"), lh);
  loadLibraries();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(st().LhLibNo[1000], 1001);
  EXPECT_EQ(findBox(st(), Value(1000.0)), 999);
  EXPECT_EQ(findBox(st(), Value(1001.0)), -1);
  lh += "1002,20\r\n";
  writeBytes(path("LH.DAT"), lh);
  dialogs.message();
  loadLibraries();
  EXPECT_NE(dialogs.messages().back().find("从第 1002 条记录起"), std::string::npos);
}

}  // namespace
}  // namespace kv::soil::test
