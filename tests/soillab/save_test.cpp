/*
 * Checks how a calculated sample is stored: a block of worked formulas is appended to a text
 * report and one row to a CSV summary, both in GBK. The user names the summary, and the report
 * name is derived from it. The row is written first and taken back when the report fails, so a
 * sample ends up in both files or in neither. The expected headings, blocks and rows below are
 * shared by the tests, which compare whole files byte for byte. SaveRun supplies three samples
 * that are read in order, so each save after a calculation stores the next one.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <utility>

#include "soil_harness.h"
#include "soillab/controls.h"
#include "support/deadline.h"
#include "textio/append_seam.h"

namespace kv::soil::test {
namespace {

using Save = SoilHarness;

// Stands once at the top of a new report; later samples add only their own block. The spacing
// counts, as the files are compared byte for byte.
const std::vector<std::string> kReportHeading = {
    "土工试验计算书",
    "",
    "",
    "",
    "计算时间： 2026 年 12 月",
    "",
    "比重计算：  参见JTJ051-93 第 58 页，公式 (7.1.5-2) Gs= Gkt * Ms / ( M1 + Ms - M2 )",
    "容重计算：  参见JTJ051-93 第 40 页，公式 (6.1.4-1)  ρ=(M1-M2)/V",
    "含水量计算：参见JTJ051-93 第 32 页，公式 (5.1.4) W=(M-Ms)/Ms ",
    "塑液限计算：参见JTJ051-93 T0118-93   第 80 页",
    "塑液限76g锥指标计算：参见总工办1996年10月《关于细粒土液限、塑限试验存在问题的解决办法",
    "第二条：Ip(76)=0.618 * Ip(100) - 0.44     WL(76)= 6.3 + 0.67 * WL(100)",
    "",
};

// First sample. The water contents 30, 32 and 40 percent and the depths 5, 10 and 18 are plotted
// as logarithms; a line through the third point and the middle of the first two gives 1.614 at y =
// 1.3, so Wl = 10 ^ 1.614 = 41.142. Results come from unrounded values and may differ from the
// printed operands: 41.14 - 24.40 is printed as 16.75, since 41.142 - 24.395 = 16.747.
const std::vector<std::string> kBlockWithLimits = {
    "",
    "取样位置K1+10 试 样 号S-1   取样深度 1.5 ",
    "",
    "比重计算：",
    "Gs(1)=(60-50) / (60 - 50 + 150 - 156.3) = 2.703",
    "G = (2.703) / 1 = 2.703",
    "容重计算：",
    "ρ(1) = (160 - 40 ) / 60 = 2.000",
    "ρ = (2.000) / 1 = 2.000",
    "含水量计算： ",
    "W(1) = (45 - 40) / (40 - 20) = 0.250",
    "W(2) = (46 - 40) / (40 - 20) = 0.300",
    "W = (0.250 + 0.300) / 2 = 0.275",
    "塑液限含水量计算：",
    "W(1) = (46 - 40) / (40 - 20) = 0.300",
    "W(2) = (46 - 40) / (40 - 20) = 0.300",
    "W(3) = (53 - 45) / (45 - 20) = 0.320",
    "W(4) = (53 - 45) / (45 - 20) = 0.320",
    "W(5) = (48 - 40) / (40 - 20) = 0.400",
    "W(6) = (48 - 40) / (40 - 20) = 0.400",
    "W(1) = (0.300 + 0.300) / 2 = 0.300",
    "W(2) = (0.320 + 0.320) / 2 = 0.320",
    "W(3) = (0.400 + 0.400) / 2 = 0.400",
    "x1 = lg(30.000) = 1.477     y1 = lg(2.500 + 2.500) = 0.699",
    "x2 = lg(32.000) = 1.505     y2 = lg(5.000 + 5.000) = 1.000",
    "x3 = lg(40.000) = 1.602     y3 = lg(9.000 + 9.000) = 1.255",
    "x0 = (1.477 + 1.505) / 2 = 1.491",
    "y0 = (0.699 + 1.000) / 2 = 0.849",
    "X = (1.3 - 0.849) * (1.602 - 1.491) / (1.255 - 0.849) + 1.491 = 1.614",
    "hho = 41.142 / (0.524 * 41.142 - 7.606) = 2.949",
    "hp = lg(2.949) = 0.470",
    "xp = (0.470 - 0.849) * (1.602 - 1.491) / (1.255 - 0.849) + 1.491 = 1.387",
    "液限 Wl = 10 ^ (1.614) = 41.142",
    "塑限 Wp = 10 ^(1.387) = 24.395",
    "塑性指数 IP = 41.14 - 24.40 = 16.75",
    "干容重 rd = 2.000 / (1 + 27.500 / 100) = 1.569",
    "孔隙比 e =2.70 / 1.57 - 1 = 0.72",
    "孔隙率 n = 100 * 0.72 / (1 + 0.72) = 41.961",
    "饱和度 Sr = 2.70 * 27.50 / 0.72 = 102.804",
    "饱和含水率 Wm = 100 * 0.723 / 2.703 = 26.750",
    "稠度系数 Wc = (41.142 - 27.500) / (41.142 - 24.395) = 0.815",
    "液性指数 iL = 1 - 0.815 = 0.185",
    "土壤名称：低液限粘土CL",
    "土壤塑限、液限76g锥指标：",
    "WL(76) = 6.3 + 0.67 * 41.142 = 33.865",
    "Ip(76) = 0.68 * 16.747 - 0.44 = 10.948",
    "IL(76) = 1 - (33.865 - 27.500) / 10.948 = 0.419",
    "土壤状态：可塑",
};

// Second sample, without limit rows. The plasticity line is still printed, with zeros, and the
// block ends at Wm because the lines after it need the limits. Means are taken over the unrounded
// rows: (2.7027 + 2.75) / 2 = 2.726.
const std::vector<std::string> kBlockWithoutLimits = {
    "",
    "取样位置K2    试 样 号S-2   取样深度 2 ",
    "",
    "比重计算：",
    "Gs(1)=(60-50) / (60 - 50 + 150 - 156.3) = 2.703",
    "Gs(2)=(61-50) / (61 - 50 + 150 - 157) = 2.750",
    "G = (2.703 + 2.750) / 2 = 2.726",
    "容重计算：",
    "ρ(1) = (159.4 - 40 ) / 60 = 1.990",
    "ρ(2) = (160.6 - 40 ) / 60 = 2.010",
    "ρ = (1.990 +2.010) / 2 = 2.000",
    "含水量计算： ",
    "W(1) = (45 - 40) / (40 - 20) = 0.250",
    "W = (0.250) / 1 = 0.250",
    "塑性指数 IP = 0.00 - 0.00 = 0.00",
    "干容重 rd = 2.000 / (1 + 25.000 / 100) = 1.600",
    "孔隙比 e =2.73 / 1.60 - 1 = 0.70",
    "孔隙率 n = 100 * 0.70 / (1 + 0.70) = 41.314",
    "饱和度 Sr = 2.73 * 25.00 / 0.70 = 96.821",
    "饱和含水率 Wm = 100 * 0.704 / 2.726 = 25.821",
};

// Pycnometer 9, ring 5 and box 8 are not in the libraries; ring 2 has volume 1.
const std::vector<std::string> kBlockMissingContainers = {
    "",
    "取样位置K3    试 样 号S-3   取样深度 3.5 ",
    "",
    "比重计算：",
    "Gs(2)=(60-50) / (60 - 50 + 150 - 156.3) = 2.703",
    "G = (2.703) / 1 = 2.703",
    "容重计算：",
    "ρ(2) = (160 - 40 ) / 60 = 2.000",
    "ρ = (2.000) / 1 = 2.000",
    "含水量计算： ",
    "塑性指数 IP = 0.00 - 0.00 = 0.00",
};

// Written only when the summary is new. The second line carries the title from the data file, here
// t. The fourth names the 20 columns that every row has to fill, if need be with empty cells.
const std::vector<std::string> kSummaryHeader = {
    "\"土工试验综合成果汇总表\"",
    "\"t\",\"第页共页\"",
    ",,,,\"含水率\",,\"容重\",,\"可塑性\"",
    "\"取样位置\",\"试样号\",\"取样深度\",\"比重\",\"天然W\",\"饱和Wmax\",\"天然r\",\"干rd\","
    "\"液限WL\",\"塑限Wp\",\"塑性指数Ip\",\"液性指数IL\",\"WL(76)\",\"IP(76)\",\"孔隙率n\","
    "\"孔隙比e\",\"稠度系数Wc\",\"饱和度Sr\",\"土壤分类\",\"土壤状态\"",
    ",,\"m\",,\"%\",,\"g/cm3\",,\"%\",,,,,,\"%\",,,\"%\"",
};

// Texts and calculated cells are quoted, while a number from the data file, such as the depth 1.5,
// is not. Cells have two decimals and no zero before the point. They are rounded from the full
// value: Wc is 0.8146, so the cell is .81 although the report prints 0.815.
const char* const kRowWithLimits =
    "\"K1+10\",\"S-1\",1.5,\"2.70\",\"27.50\",\"26.75\",\"2.00\",\"1.57\",\"41.14\",\"24.40\","
    "\"16.75\",\".19\",\"33.87\",\"10.95\",\"41.96\",\".72\",\".81\",\"102.80\",\"低液限粘土CL\","
    "\"可塑\"";
// The limit cells, Wc, soil class and state stay empty here, although the report of the same
// sample prints a plasticity index of 0.00.
const char* const kRowWithoutLimits =
    "\"K2\",\"S-2\",2,\"2.73\",\"25.00\",\"25.82\",\"2.00\",\"1.60\",\"\",\"\",\"\",\"\",\"\","
    "\"\",\"41.31\",\".70\",\"\",\"96.82\",\"\",\"\"";
// Without a water content, only specific gravity and unit weight can be given; the values derived
// from them are left empty rather than zero.
const char* const kRowMissingContainers =
    "\"K3\",\"S-3\",3.5,\"2.70\",\"\",\"\",\"2.00\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
    "\"\",\"\",\"\",\"\"";

// Writes the libraries and a data file with three samples before each test: one with limits, one
// without, and one that uses containers the libraries lack.
class SaveRun : public Save {
 protected:
  void SetUp() override {
    file("BZP.DAT", {"no,full,empty", "1,150.000,50.000"});
    // Ring 2 has volume 1, so the row 2,160 of the third sample would give (160 - 40) / 1 = 120.
    // The expected block leaves that row out, and the mean rests on ring 1 alone.
    file("HD.DAT", {"no,mass,volume", "1,40,60", "2,40,1"});
    file("LH.DAT", {"no,mass", "1,20", "2,20", "3,20", "4,20", "5,20", "6,20", "7,20"});
    // The counts 1,1,2,1 announce one pycnometer, one ring, two water rows and the limits: two
    // depth rows and six box rows. K2 and K3 start right after the last row of the sample before,
    // so a wrong count shifts everything behind it.
    file("S.DAT",
         {"t,a,b",      "K1+10,1.5,S-1", "1,1,2,1", "1,60,156.3", "1,160",      "1,45,40",
          "2,46,40",    "5,10,18",       "5,10,18", "1,46,40",    "2,46,40",    "3,53,45",
          "4,53,45",    "5,48,40",       "6,48,40", "K2,2,S-2",   "2,2,1,0",    "1,60,156.3",
          "1,61,157",   "1,159.4",       "1,160.6", "3,45,40",    "K3,3.5,S-3", "2,2,1,0",
          "9,60,156.3", "1,60,156.3",    "2,160",   "1,160",      "8,45,40"});
    loadLibraries();
    openData("S.DAT");
  }
  // Reads the next sample and stores it. The file name is queued before the click, since the click
  // itself opens the dialog.
  void calculateAndSave(const std::string& summary) {
    form().click(soil::ctl::cmdmain_calculate);
    dialogs.open(summary);
    form().click(soil::ctl::cmdsavetofile);
  }
};

TEST_F(SaveRun, ThreeSamplesIntoNewFiles) {
  const std::string csv = path("soil1.csv"), out = path("SOIL1.OUT");
  calculateAndSave(csv);
  EXPECT_EQ(readBytes(out), gbkLines(kReportHeading) + gbkLines(kBlockWithLimits));
  std::vector<std::string> rows = kSummaryHeader;
  rows.push_back(kRowWithLimits);
  EXPECT_EQ(readBytes(csv), gbkLines(rows));
  EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_TRUE(form().at(soil::ctl::Frammain).enabled);
  EXPECT_EQ(st().SummaryFile.str(), csv);

  // Refers to an entry of dialogs.shown, so it is read here, before the saves below add more
  // entries.
  const FileDialogSpec& dialog = dialogs.shown.back().file;
  EXPECT_EQ(dialog.filter, "DATA FILE(*.CSV)|*.CSV|ALL FILES(*.*)|*.*");
  EXPECT_EQ(dialog.defaultExt, "*.CSV");
  EXPECT_EQ(dialog.startDir, dir);
  EXPECT_FALSE(dialog.mustExist) << "a new summary file is named in the same dialog";

  // The second and third saves find both files in place: they add a row and a block each, but no
  // heading.
  calculateAndSave(csv);
  calculateAndSave(csv);
  rows.push_back(kRowWithoutLimits);
  rows.push_back(kRowMissingContainers);
  EXPECT_EQ(readBytes(csv), gbkLines(rows));
  EXPECT_EQ(readBytes(out), gbkLines(kReportHeading) + gbkLines(kBlockWithLimits) +
                                gbkLines(kBlockWithoutLimits) + gbkLines(kBlockMissingContainers));
  // Containers missing from the libraries leave gaps in the results but raise no message.
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SaveRun, CancelLeavesTheSampleUnsaved) {
  const std::string csv = path("a.csv");
  calculateAndSave(csv);
  const std::size_t printed = background.texts().size();
  form().click(soil::ctl::cmdmain_calculate);
  // No file name stands for a cancelled dialog. The sample has to stay in the check frame, with
  // the main frame locked.
  dialogs.open(std::nullopt);
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_EQ(background.texts().size(), printed) << "no window lines for an unsaved sample";
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_FALSE(form().at(soil::ctl::Frammain).enabled);
  std::vector<std::string> rows = kSummaryHeader;
  rows.push_back(kRowWithLimits);
  EXPECT_EQ(readBytes(csv), gbkLines(rows));  // nothing of the cancelled sample
  // The same sample is saved without a new calculation. Had the cancelled attempt used it up or
  // stored part of it, the files would show a gap or a double row.
  dialogs.open(csv);
  form().click(soil::ctl::cmdsavetofile);
  rows.push_back(kRowWithoutLimits);
  EXPECT_EQ(readBytes(csv), gbkLines(rows));
  // The second save's lines once: title, six lines, 0 and the two paths.
  EXPECT_EQ(background.texts()[printed].text, "t");
  EXPECT_EQ(background.texts().back().text, path("A.OUT"));
  // Two saves of nine lines, each 195 twips high; the cancelled one moved nothing.
  EXPECT_DOUBLE_EQ(background.currentY, 2 * 9 * 195);
  EXPECT_EQ(readBytes(path("A.OUT")),
            gbkLines(kReportHeading) + gbkLines(kBlockWithLimits) + gbkLines(kBlockWithoutLimits));
}

// The name a descriptor was opened under, to fail the writes of one file.
std::string openedName(int fd) {
  char name[4096];
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // that is -1 and the name is empty, which matches no file.
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
  return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string();
}

// A sample is stored in both files or in neither: when one of them fails, the
// other keeps what it held, the check frame keeps the sample, and another
// "存入文件" once the cause is gone stores it once in each.
TEST_F(SaveRun, AFailedFileStoresTheSampleInNeither) {
  // `failing` is the file that the fault hits, `fault` causes it and `mend` removes it, and `said`
  // lists the parts the message has to contain.
  struct Case {
    const char* name;
    std::string summary, failing;
    bool earlier;  // a first sample stored into the two files before
    std::function<void()> fault, mend;
    std::vector<std::string> said;
  };
  // The first write to `failing` takes 10 bytes, the next fails: the disk is full.
  auto diskFullAt = [](const std::string& failing) {
    // Returned as a function, so that building the table of cases installs nothing and the earlier
    // save of a case still runs undisturbed.
    return [failing] {
      // Writes to the other file go through. On the failing file the 10 bytes that do arrive are
      // what makes the test sharp: the save has to remove them again. `part` lives in the stored
      // function, hence mutable.
      appendSeam().write = [failing, part = true](int fd, const void* d, std::size_t n) mutable {
        if (openedName(fd) != failing) return ::write(fd, d, n);
        if (std::exchange(part, false)) return ::write(fd, d, 10);
        errno = ENOSPC;
        return ssize_t(-1);
      };
    };
  };
  auto noSeam = [] { appendSeam() = AppendSeam(); };
  // A folder under the file's name makes opening fail, so not one byte is written to that file.
  // The fault is mended by removing the folder, which is still empty.
  auto folder = [](const std::string& p) { return [p] { std::filesystem::create_directory(p); }; };
  auto noFolder = [](const std::string& p) { return [p] { std::filesystem::remove(p); }; };
  // A separate summary for each case, and so a separate report, keeps what one case stored out of
  // the next.
  const std::string a = path("a.csv"), b = path("b.csv"), c = path("c.csv"), d = path("d.csv");
  const Case cases[] = {
      {"summary runs out of disk",
       a,
       a,
       true,
       diskFullAt(a),
       noSeam,
       {"无法写入汇总文件 " + a + "：追加写入失败：磁盘空间不足", "计算书也未写入"}},
      {"report runs out of disk",
       b,
       path("B.OUT"),
       true,
       diskFullAt(path("B.OUT")),
       noSeam,
       {"无法写入计算书 " + path("B.OUT") + "：追加写入失败：磁盘空间不足",
        "汇总文件 " + b + " 中刚写入的内容已撤除"}},
      {"a folder in the summary's place",
       c,
       c,
       false,
       folder(c),
       noFolder(c),
       {"无法写入汇总文件 " + c + "：无法打开文件追加写入：这是一个文件夹"}},
      {"a folder in the report's place",
       d,
       path("D.OUT"),
       false,
       folder(path("D.OUT")),
       noFolder(path("D.OUT")),
       {"无法写入计算书 " + path("D.OUT"), "汇总文件 " + d + " 中刚写入的内容已撤除"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Opening the data file again starts each case at the first sample. With `earlier` that one is
    // stored normally and the second meets the fault; otherwise the first meets it, and neither
    // file exists yet.
    form().click(soil::ctl::cmdmain_next);
    openData("S.DAT");
    const std::string report = SoilWindow::reportName(k.summary);
    std::vector<std::string> rows = kSummaryHeader;
    std::string blocks = gbkLines(kReportHeading);
    if (k.earlier) {
      calculateAndSave(k.summary);
      rows.push_back(kRowWithLimits);
      blocks += gbkLines(kBlockWithLimits);
    }
    const std::string summaryBefore = readBytes(k.summary), reportBefore = readBytes(report);
    const std::size_t printed = background.texts().size();
    // Leaves only the dialogs of the save under test, so that messages()[0] is its message.
    dialogs.shown.clear();

    form().click(soil::ctl::cmdmain_calculate);
    // Set only now, after the earlier save, so that it hits this save alone.
    k.fault();
    dialogs.open(k.summary).message();
    form().click(soil::ctl::cmdsavetofile);
    // Mended before the first ASSERT: that would leave the test at once, with the failing write
    // still installed for the tests after it.
    k.mend();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    for (const std::string& text : k.said)
      EXPECT_NE(dialogs.messages()[0].find(text), std::string::npos) << dialogs.messages()[0];
    EXPECT_NE(dialogs.messages()[0].find("本样品未存入，仍留在“校验结果”中"), std::string::npos);
    // If the summary failed, its first 10 bytes are gone again. If the report failed, the complete
    // row already written has been taken back.
    EXPECT_EQ(readBytes(k.summary), summaryBefore);
    // When the report is the failing file, the exact comparison after the second attempt covers
    // it: a leftover part would show up there.
    if (k.failing != report) {
      EXPECT_EQ(readBytes(report), reportBefore);
    }
    EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
    EXPECT_FALSE(form().at(soil::ctl::Frammain).enabled);
    EXPECT_EQ(background.texts().size(), printed) << "no window lines for a sample not stored";

    // The second attempt needs no new calculation, as the check frame still holds the sample.
    dialogs.open(k.summary);
    form().click(soil::ctl::cmdsavetofile);
    EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
    // With an earlier save the sample at hand is the second, without limits; otherwise it is the
    // first.
    rows.push_back(k.earlier ? kRowWithoutLimits : kRowWithLimits);
    blocks += gbkLines(k.earlier ? kBlockWithoutLimits : kBlockWithLimits);
    EXPECT_EQ(readBytes(k.summary), gbkLines(rows));
    EXPECT_EQ(readBytes(report), blocks);
    // This save's nine window lines, once.
    EXPECT_EQ(background.texts()[printed].text, "t");
    EXPECT_EQ(background.texts().back().text, report);
  }
}

// The summary row cannot be taken back when another program appended to the
// summary meanwhile: its record stays, and the message says what to do.
TEST_F(SaveRun, ARowThatCannotBeTakenBackIsNamed) {
  const std::string csv = path("a.csv"), other = "\"other\"\r\n";
  calculateAndSave(csv);
  form().click(soil::ctl::cmdmain_calculate);
  // Fails the report write. By then the row is already in the summary, and the foreign line is
  // appended behind it, so cutting the file back would destroy text that is not ours. The function
  // refers to locals of this test and must be removed before they go out of scope.
  appendSeam().write = [&](int fd, const void* d, std::size_t n) {
    if (openedName(fd) != path("A.OUT")) return ::write(fd, d, n);
    std::ofstream(csv, std::ios::binary | std::ios::app) << other;
    errno = EIO;
    return ssize_t(-1);
  };
  dialogs.open(csv).message();
  form().click(soil::ctl::cmdsavetofile);
  appendSeam() = AppendSeam();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("汇总文件 " + csv +
                                       " 中刚写入的内容未能撤除（刚写入的内容未能撤除：其后另有"
                                       "内容写入了这个文件），再次存入前请先删去这一行"),
            std::string::npos)
      << dialogs.messages()[0];
  std::vector<std::string> rows = kSummaryHeader;
  rows.push_back(kRowWithLimits);
  rows.push_back(kRowWithoutLimits);
  // The second sample's row stays in front of the foreign line, while the report holds the first
  // sample only. This is the one case where the two files may differ, and the message tells the
  // user to delete the row.
  EXPECT_EQ(readBytes(csv), gbkLines(rows) + other);
  EXPECT_EQ(readBytes(path("A.OUT")), gbkLines(kReportHeading) + gbkLines(kBlockWithLimits));
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
}

// A named pipe as the summary file would hold the save for ever.
TEST_F(SaveRun, AFifoAsSummaryIsRefusedWithoutWaiting) {
  const std::string fifo = path("pipe.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  // Opening a pipe for writing normally waits for a reader, and there is none. The time limit
  // turns such a hang into an exit code, and the body reports its findings by return value instead
  // of by expectations.
  const int code = kv::test::exitCodeWithin(std::chrono::seconds(5), [&] {
    form().click(soil::ctl::cmdmain_calculate);
    dialogs.open(fifo).message();
    form().click(soil::ctl::cmdsavetofile);
    const bool said =
        dialogs.messages().size() == 1 &&
        dialogs.messages()[0].find("无法写入汇总文件 " + fifo +
                                   "：无法打开文件追加写入：不是普通文件") != std::string::npos;
    return said && form().at(soil::ctl::Framcheckresult).visible ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "-1: blocked; 1: message or check frame";
  // The summary is dealt with first, so its refusal leaves no report behind.
  EXPECT_FALSE(std::filesystem::exists(path("PIPE.OUT")));
}

TEST_F(SaveRun, ASaveThatWritesNothingKeepsTheSample) {
  // The summary cannot be opened in a missing folder: nothing is written.
  const std::string gone = path("gone/x.csv");
  form().click(soil::ctl::cmdmain_calculate);
  dialogs.open(gone).message();
  form().click(soil::ctl::cmdsavetofile);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("无法写入汇总文件 " + gone), std::string::npos);
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
  // Another name may be chosen for the second attempt. The report then begins with its heading, as
  // the failed attempt created nothing.
  dialogs.open(path("x.csv"));
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_EQ(readBytes(path("X.OUT")), gbkLines(kReportHeading) + gbkLines(kBlockWithLimits));
}

TEST_F(SaveRun, ANameTooShortForAReportStoresNothing) {
  const auto cwd = std::filesystem::current_path();
  // "abc" is a relative name. Working in the test folder means that a file stored by mistake would
  // land where the check below looks for it.
  std::filesystem::current_path(dir);
  form().click(soil::ctl::cmdmain_calculate);
  dialogs.open("abc").message();
  form().click(soil::ctl::cmdsavetofile);
  // Restored before the ASSERT, which could otherwise leave the whole test program in the test
  // folder.
  std::filesystem::current_path(cwd);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("无法得到计算书的文件名"), std::string::npos);
  EXPECT_NE(dialogs.messages()[0].find("本样品未存入"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("abc")));
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
  // A refused name is not kept as the summary file.
  EXPECT_TRUE(st().SummaryFile.isEmpty());
}

// The summary's texts are quoted fields, which end at a double quote: a
// sample whose text from the data file holds one is stored in neither file,
// and the title only counts where it would be written, in a new summary.
TEST_F(Save, ATextWithADoubleQuoteIsNotStored) {
  standardLibraries();
  // Both the title and the position of the first sample hold a double quote; the second sample has
  // none.
  file("Q.DAT", {"t 6\" x,a,b", "K1\"10,1.5,S-1", "1,0,0,0", "1,60,156.3", "K2,2,S-2", "1,0,0,0",
                 "1,60,156.3"});
  const std::string old = path("old.csv"), before = "\"earlier\"\r\n";
  writeBytes(old, before);
  loadLibraries();
  openData("Q.DAT");
  form().click(soil::ctl::cmdmain_calculate);
  // The common end of both messages, starting with the closing quotation mark of the quoted text.
  const std::string cannot =
      "”含有英文双引号（\"），存入汇总文件后无法读回，本样品未存入。\n请在数据文件中去掉这个引号"
      "或改用中文引号“”，再重新打开；也可按“不存盘”放弃本样品。";
  // A new summary would need the title in its header, so the title is named, although the position
  // is just as unusable. For old.csv below no header is written, and the check gets as far as the
  // position.
  dialogs.open(path("new.csv")).message(Answer::OK, "数据文件的标题“t 6\" x" + cannot);
  form().click(soil::ctl::cmdsavetofile);
  dialogs.open(old).message(Answer::OK, "本样品的取样位置“K1\"10" + cannot);
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(path("new.csv")));
  EXPECT_FALSE(std::filesystem::exists(path("NEW.OUT")));
  EXPECT_FALSE(std::filesystem::exists(path("OLD.OUT")));
  EXPECT_EQ(readBytes(old), before);
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible) << "the sample stays to be dropped";

  // The second sample can be stored in old.csv although the title still holds its quote, because
  // the title is not written there.
  form().click(soil::ctl::cmdnosave);
  form().click(soil::ctl::cmdmain_calculate);
  dialogs.open(old);
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_EQ(dialogs.messages().size(), 2u);
  const std::string stored = readBytes(old);
  // The old content has to stay at the front unchanged. The 13 characters after it are the start
  // of the new row, which shows that an existing summary gets no header.
  ASSERT_EQ(stored.rfind(before, 0), 0u);
  EXPECT_EQ(stored.substr(before.size(), 13), "\"K2\",\"S-2\",2,");
}

TEST_F(SaveRun, ASummaryThatIsTheReportOrAnInputFileIsRefused) {
  const std::string data = readBytes(path("S.DAT"));
  form().click(soil::ctl::cmdmain_calculate);
  const std::string library = readBytes(path("LH.DAT"));
  // R.OUT gives the report name R.OUT; S.DAT is the file being read; LH.DAT
  // a library beside it.
  for (const std::string& name : {path("R.OUT"), path("S.DAT"), path("LH.DAT")}) {
    dialogs.open(name).message();
    form().click(soil::ctl::cmdsavetofile);
    EXPECT_NE(dialogs.messages().back().find("是同一个文件"), std::string::npos) << name;
    EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible) << name;
    EXPECT_TRUE(st().SummaryFile.isEmpty()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(path("R.OUT")));
  EXPECT_EQ(readBytes(path("S.DAT")), data);
  EXPECT_EQ(readBytes(path("LH.DAT")), library);
  // S.DAT would give the report S.OUT; the refusal comes before either file is touched.
  EXPECT_FALSE(std::filesystem::exists(path("S.OUT")));

  // The refusals did not use up the sample. r.csv leads to the same report, R.OUT, but is itself a
  // different file.
  dialogs.open(path("r.csv"));
  form().click(soil::ctl::cmdsavetofile);
  EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_EQ(readBytes(path("R.OUT")), gbkLines(kReportHeading) + gbkLines(kBlockWithLimits));
}

TEST_F(SaveRun, LimitsWithoutConfirmedRowsShowZeroLogarithms) {
  form().click(soil::ctl::cmdmain_calculate);
  // Each click takes back the confirmation of one limit row, so all six drop out of the means.
  for (int k = 0; k < 6; ++k) form().click(soil::ctl::chksyx[k]);
  dialogs.open(path("z.csv"));
  form().click(soil::ctl::cmdsavetofile);
  const std::string report = gbkToUtf8(readBytes(path("Z.OUT")));
  // The six rows are still printed, but no mean lines follow them. All x are then 0, which gives
  // Wl = 10 ^ 0 = 1 and hho = 1 / (0.524 - 7.606) = -0.141; the logarithm of a value that is not
  // positive is shown as 0.
  for (const char* line : {
           "\r\n塑液限含水量计算：\r\nW(1) = (46 - 40) / (40 - 20) = 0.300\r\n",
           "\r\nW(6) = (48 - 40) / (40 - 20) = 0.400\r\n"
           "x1 = lg(0.000) = 0.000      y1 = lg(2.500 + 2.500) = 0.699\r\n",
           "\r\nX = (1.3 - 0.849) * (0.000 - 0.000) / (1.255 - 0.849) + 0.000 = 0.000\r\n"
           "hho = 1.000 / (0.524 * 1.000 - 7.606) = -0.141\r\n"
           "hp = lg(-0.141) = 0.000\r\n",
           "\r\n液限 Wl = 10 ^ (0.000) = 1.000\r\n塑限 Wp = 10 ^(0.000) = 1.000\r\n"
           "塑性指数 IP = 1.00 - 1.00 = 0.00\r\n",
       })
    EXPECT_NE(report.find(line), std::string::npos) << line;
  // The limits are not usable: the report stops after the physical indices.
  EXPECT_EQ(report.find("稠度系数"), std::string::npos);
  EXPECT_TRUE(report.ends_with("饱和含水率 Wm = 100 * 0.723 / 2.703 = 26.750\r\n"));
  const std::string csv = gbkToUtf8(readBytes(path("z.csv")));
  // The summary leaves the limit cells empty instead of showing the 1.00 from the report.
  EXPECT_TRUE(csv.ends_with(
      "\"K1+10\",\"S-1\",1.5,\"2.70\",\"27.50\",\"26.75\",\"2.00\",\"1.57\",\"\",\"\",\"\","
      "\"\",\"\",\"\",\"41.96\",\".72\",\"\",\"102.80\",\"\",\"\"\r\n"))
      << csv;
}

TEST_F(Save, ReportKeepsTheRingHeaderAndAllSixWaterRows) {
  // Ring 9 is not in the library; water rows 4 to 6 enter the mean line.
  standardLibraries();
  firstSample({"t,a,b", "K1,1,S1", "1,1,6,0", "1,60,156.3", "9,160", "1,45,40", "2,45,40",
               "3,45,40", "4,45,40", "5,45,40", "6,48,40"});
  dialogs.open(path("w.csv"));
  form().click(soil::ctl::cmdsavetofile);
  const std::string report = gbkToUtf8(readBytes(path("W.OUT")));
  // The unit weight heading stays although no ring row follows it. The mean takes in all six rows:
  // (5 * 0.25 + 0.4) / 6 = 0.275. The plasticity line comes last, since the dry unit weight needs
  // a unit weight.
  const std::string want =
      "\r\nG = (2.703) / 1 = 2.703\r\n容重计算：\r\n含水量计算： \r\n"
      "W(1) = (45 - 40) / (40 - 20) = 0.250\r\n"
      "W(2) = (45 - 40) / (40 - 20) = 0.250\r\n"
      "W(3) = (45 - 40) / (40 - 20) = 0.250\r\n"
      "W(4) = (45 - 40) / (40 - 20) = 0.250\r\n"
      "W(5) = (45 - 40) / (40 - 20) = 0.250\r\n"
      "W(6) = (48 - 40) / (40 - 20) = 0.400\r\n"
      "W = (0.250 + 0.250 + 0.250 + 0.250 + 0.250 + 0.400) / 6 = 0.275\r\n"
      "塑性指数 IP = 0.00 - 0.00 = 0.00\r\n";
  EXPECT_TRUE(report.ends_with(want)) << report;  // no unit weight: no rd line
}

// The expected names fit a cut of the last four characters: /lab/soil1.csv loses .csv, the rest of
// the file name is put in upper case and .OUT is added. Folders keep their case, a leading blank
// is dropped, and an empty result means that no report name can be formed.
TEST(ReportName, FromTheSummaryPath) {
  struct Case {
    const char* summary;
    const char* report;
  } cases[] = {
      {"/home/lab/soil1.csv", "/home/lab/SOIL1.OUT"},
      {"/Data/Lab 2/k12 tests.CSV", "/Data/Lab 2/K12 TESTS.OUT"},
      {"/lab/土样a.csv", "/lab/土样A.OUT"},
      {" /lab/x.csv", "/lab/X.OUT"},
      {"abc", ""},
      // No extension of three letters: the cut would reach the folder.
      {"/lab/out/ab", ""},
      {"/lab/xy.z", ""},
      {"/lab/  .csv", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SoilWindow::reportName(c.summary), c.report) << c.summary;
}

TEST_F(Save, WorkedExampleCellsAndWindowLines) {
  standardLibraries();
  firstSample({"\"工程A\",a,b", "K5,2,7", "1,1,1,1", "1,60,156.3", "1,160", "1,45,40", "5,10,18",
               "5,10,18", "1,46,40", "2,46,40", "3,53,45", "4,53,45", "5,48,40", "6,48,40"});
  // Overwrites the calculated means and limits, so the saved cells follow from these round inputs
  // and not from the rows of the data file. For example, rd = 1.90 / 1.30 = 1.46, e = 2.70 /
  // 1.4615 - 1 = .85 and IP = 41.14 - 24.40 = 16.74.
  SoilRecord& s = st();
  s.MeanGs = Value::single(2.70f);
  s.MeanRho = Value::single(1.90f);
  s.MeanW = Value::single(0.30f);
  s.LimitWL = Value(41.14);
  s.LimitWP = 24.40f;
  const std::string csv = path("ex.csv");
  dialogs.open(csv);
  form().click(soil::ctl::cmdsavetofile);
  const std::string bytes = readBytes(csv);
  // Picks out the last row. Starting the search 3 bytes before the end passes over the final line
  // end and finds the one before it; adding 2 steps behind that.
  const std::string row = gbkToUtf8(bytes.substr(bytes.rfind("\r\n", bytes.size() - 3) + 2));
  EXPECT_EQ(row,
            "\"K5\",7,2,\"2.70\",\"30.00\",\"31.38\",\"1.90\",\"1.46\",\"41.14\",\"24.40\","
            "\"16.74\",\".33\",\"33.86\",\"10.94\",\"45.87\",\".85\",\".67\",\"95.59\","
            "\"低液限粘土CL\",\"可塑\"\r\n");

  // Window lines: print zones of 14 average widths (1365 twips at 9.75 pt),
  // one line each 195 twips.
  const std::vector<CanvasOp> texts = background.texts();
  ASSERT_GE(texts.size(), 4u);
  // A character is 1365 / 14 = 97.5 twips wide, so the value after "g=" starts at 2 * 97.5 = 195
  // and the one after "wl=" at 292.5. "r=" and "w=" begin the next zones at 1365 and 2730. Numbers
  // are printed with a blank on either side.
  struct Text {
    const char* text;
    double x, y;
  } want[] = {{"工程A", 0, 0},     {"g=", 0, 195},       {" 2.7 ", 195, 195},
              {"r=", 1365, 195},   {" 1.9 ", 1560, 195}, {"w=", 2730, 195},
              {" 30 ", 2925, 195}, {"wl=", 0, 390},      {" 41.14 ", 292.5, 390}};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(texts[i].text, want[i].text) << i;
    EXPECT_DOUBLE_EQ(texts[i].x1, want[i].x) << want[i].text;
    EXPECT_DOUBLE_EQ(texts[i].y1, want[i].y) << want[i].text;
  }
  // Line 7 is the number 0; lines 8 and 9 the two paths; the position stays
  // below them for the next save.
  const std::size_t n = texts.size();
  EXPECT_EQ(texts[n - 3].text, " 0 ");
  EXPECT_EQ(texts[n - 2].text, csv);
  EXPECT_EQ(texts[n - 1].text, path("EX.OUT"));
  EXPECT_DOUBLE_EQ(texts[n - 1].y1, 8 * 195);
  EXPECT_DOUBLE_EQ(background.currentY, 9 * 195);
  EXPECT_DOUBLE_EQ(background.currentX, 0);
  // Saving never clears the window, so the lines of successive saves stay below one another.
  EXPECT_TRUE(background.ofType(CanvasOp::Type::Cls).empty());
}

}  // namespace
}  // namespace kv::soil::test
