// The workbook as the design team opens it: written by the site's workbook
// writer and read back by openpyxl.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "site/workbook.h"
#include "site_fixture.h"
#include "textio/errors.h"
#include "workbook_reader.h"

namespace kv::site {
namespace {

namespace fs = std::filesystem;
using testing::dumpWorkbook;
using ::testing::HasSubstr;
using testing::readerMissing;

// Without a number the cell must reach the sheet as a string, type s in the dump.
Cell text(const std::string& t, const std::string& tip = {}) {
  return {t, std::nullopt, 0, false, tip};
}
// The shown text and the value are given separately; the workbook is expected to store the value
// and leave the rounding to the cell format.
Cell number(double v, int decimals, const std::string& shown, bool struck = false) {
  return {shown, v, decimals, struck, {}};
}

class Workbook : public testing::SiteFolder {
 protected:
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // The order of a directory listing is unspecified, hence the sort before comparing.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Between them the two tables cover zero to three decimals, an empty cell, a struck number, a tip,
// and names and texts in Chinese.
const std::vector<Table> kTables = {
    {"钻孔分层",
     {"孔号", "里程", "层底深度(m)", "Ps(MPa)", "代号"},
     {{text("JT1"), text("K0+100"), number(1.2, 1, "1.2"), number(0.8333333, 2, "0.83"), text("①")},
      {text("三号孔"), text(""), number(12, 0, "12"), number(2.5, 2, "2.50", true), text("②-1")}}},
    {"分层统计",
     {"代号", "统计项", "n", "平均值", "标准值"},
     {{text("①"), text("Ps(MPa)"), number(3, 0, "3"), number(1.25, 3, "1.250"),
       text("—", "样本数少于6，不给标准值")}}},
};

TEST_F(Workbook, EachTableASheetWithNumbersAsNumbersInTheirDecimalsAndTheHeaderFrozen) {
  // The skip returns from the function it stands in, so it has to be in the test body itself.
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  const fs::path out = dir / "场地.xlsx";
  writeWorkbook(out.string(), kTables);
  // D2 keeps 0.8333333 under the format 0.00, so no digits are lost to the display. B3 is absent
  // because the dump passes over empty cells, and the lack of any narrow line means each column
  // fits its longest entry.
  EXPECT_EQ(dumpWorkbook(out.string()),
            "sheet 钻孔分层 frozen A2\n"
            "A1 s 孔号 General\nB1 s 里程 General\nC1 s 层底深度(m) General\n"
            "D1 s Ps(MPa) General\nE1 s 代号 General\n"
            "A2 s JT1 General\nB2 s K0+100 General\nC2 n 1.2 0.0\nD2 n 0.8333333 0.00\n"
            "E2 s ① General\n"
            "A3 s 三号孔 General\nC3 n 12 0\nD3 n 2.5 0.00 struck\nE3 s ②-1 General\n"
            "sheet 分层统计 frozen A2\n"
            "A1 s 代号 General\nB1 s 统计项 General\nC1 s n General\nD1 s 平均值 General\n"
            "E1 s 标准值 General\n"
            "A2 s ① General\nB2 s Ps(MPa) General\nC2 n 3 0\nD2 n 1.25 0.000\n"
            "E2 s — General tip: 样本数少于6，不给标准值\n");
  // Nothing of the assembly is left beside it.
  EXPECT_EQ(entries(), std::vector<std::string>{"场地.xlsx"});
}

TEST_F(Workbook, AFailedWriteSaysWhyInChineseAndLeavesNoFileAndAnOldOneAsItWas) {
  // A folder that is not there.
  const fs::path missing = dir / "没有" / "场地.xlsx";
  try {
    writeWorkbook(missing.string(), kTables);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const WriteError& e) {
    EXPECT_THAT(e.what(),
                HasSubstr(missing.string() + "：无法在文件所在的文件夹中写入：文件或文件夹不存在"));
  }
  EXPECT_FALSE(fs::exists(missing));

  // A table the workbook cannot hold, over an existing file.
  const fs::path old = dir / "场地.xlsx";
  // The stream is a temporary, closed at the end of this statement, so the old bytes are on disk
  // before the writer runs.
  std::ofstream(old, std::ios::binary) << "old bytes";
  std::vector<Table> bad = kTables;
  // This repeats the name of the first sheet. The two good tables come before it, so the failure
  // must leave the old file alone even though part of the book was valid.
  bad.push_back({"钻孔分层", {"孔号"}, {}});
  try {
    writeWorkbook(old.string(), bad);
    ADD_FAILURE() << "a second sheet of one name written";
  } catch (const WriteError& e) {
    EXPECT_THAT(e.what(),
                HasSubstr(old.string() +
                          "：不能生成Excel工作簿：工作表名称“钻孔分层”不能用作Excel工作表名"));
  }
  EXPECT_EQ(slurp(old.string()), "old bytes");
  // One name in the folder shows two things: no partial file stayed behind, and the missing folder
  // of the first case was not created.
  EXPECT_EQ(entries(), std::vector<std::string>{"场地.xlsx"});
}

}  // namespace
}  // namespace kv::site
