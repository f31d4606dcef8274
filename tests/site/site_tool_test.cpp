// korvane-site run as a user runs it, on result files made from the sample:
// its workbook read back by openpyxl against the core's tables, and what it
// tells and leaves behind on bad input.
#include <gmock/gmock.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "site/codes.h"
#include "site/holes.h"
#include "site/soil_codes.h"
#include "site/suggest_codes.h"
#include "site/tables.h"
#include "site_fixture.h"
#include "support/tool_run.h"
#include "workbook_reader.h"

namespace kv::site {
namespace {

namespace fs = std::filesystem;
using testing::dumpWorkbook;
using ::testing::HasSubstr;
using testing::readerMissing;

// Turns a zero-based column index into the sheet's letters. The letters have no zero digit, so the
// index is made one-based and one is taken off again before each division: 0 gives A, 25 gives Z,
// and 27 becomes 28, which yields B, then 27 / 26 = 1 yields A, so AB.
std::string columnLetters(std::size_t c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// What the reader dumps of a workbook holding `tables` (without the width
// lines: a column too narrow shows up as a difference).
std::string expectedDump(const std::vector<Table>& tables) {
  // Lines come sheet by sheet, then row by row and column by column. The dump is compared as one
  // string, so this order has to be the reader's as well.
  std::string dump;
  auto cell = [&](std::size_t row, std::size_t col, const Cell& c) {
    const std::string at = columnLetters(col) + std::to_string(row + 1);
    if (c.number) {
      char digits[32];
      // Without a precision, to_chars writes the shortest digits that read back as the same
      // double, so 1.2 stays "1.2" and 6 stays "6". The decimals show only in the number format
      // after it: 6 with one decimal gives "C2 n 6 0.0".
      const auto end = std::to_chars(digits, digits + sizeof digits, *c.number).ptr;
      dump += at + " n " + std::string(digits, end) + " " +
              (c.decimals > 0 ? "0." + std::string(static_cast<std::size_t>(c.decimals), '0')
                              : std::string("0"));
    } else if (!c.text.empty()) {
      dump += at + " s " + c.text + " General";
    } else {
      // A cell with neither number nor text gives no line at all, so a strike or tip set on it
      // would not show here either.
      return;
    }
    if (c.struck) dump += " struck";
    if (!c.tip.empty()) dump += " tip: " + c.tip;
    dump += '\n';
  };
  for (const Table& t : tables) {
    dump += "sheet " + t.name + " frozen A" + std::to_string(t.headerRows + 1) + "\n";
    // The header texts fill the first sheet row, unstruck and without tips. Data row r goes to
    // cell row r + 1, which is sheet row r + 2, so the first hole is in row 2.
    for (std::size_t c = 0; c < t.header.size(); ++c) cell(0, c, {t.header[c], {}, 0, false, {}});
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      for (std::size_t c = 0; c < t.rows[r].size(); ++c) cell(r + 1, c, t.rows[r][c]);
  }
  return dump;
}

// Each test works in the fixture's folder `dir`: the helpers put result and codes files there,
// `run` starts the real tool on them, and the expected tables come from calling the core on the
// same files.
class SiteTool : public testing::SiteFolder {
 protected:
  // The summary the soil window wrote in the end-to-end run.
  static std::string soilSummary() { return slurp(KORVANE_SOIL_SUMMARY); }
  // The sample result file with `from` (ASCII) replaced by `to` once.
  static std::string sample(const std::string& from = {}, const std::string& to = {}) {
    std::string bytes = slurp((fs::path(KORVANE_EXAMPLES_DIR) / "CPT-SAMPLE.RLT").string());
    if (!from.empty()) {
      const std::size_t at = bytes.find(from);
      // EXPECT, not ASSERT, because a function that returns a value cannot hold a fatal assertion.
      // The check below then keeps replace from throwing on npos, and the test goes on with the
      // sample unchanged but already failed.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) bytes.replace(at, from.size(), to);
    }
    return bytes;
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // The codes file of the holes of `result` with the codes `code` gives
  // each layer (by hole number and layer index), written by the core.
  void codesOf(const std::string& result, const std::string& codes,
               std::string (*code)(const SiteHole&, const SiteLayer&)) {
    // The result file must already be on disk, since its holes and layers are read from there.
    // `code` is a plain function pointer, so only lambdas without captures can be passed.
    Site site = readSite({result}, kBasic);
    for (SiteHole& h : site.holes)
      for (SiteLayer& l : h.layers) l.code = code(h, l);
    writeCodes(codes, site);
  }
  kv::test::ToolRun run(std::vector<std::string> args) {
    // `args` is a copy, so the caller's list stays as it was. The program and its folder go in
    // front, and callers give only what follows them.
    args.insert(args.begin(), {KORVANE_SITE_TOOL, "--program-folder", kBasic});
    return kv::test::runTool({args});
  }

  static constexpr const char* kBasic = KORVANE_BASIC_DIR;
};

TEST_F(SiteTool, TheWorkbookHoldsTheCoresTablesWithTheCodesBesideTheResultFileAndSuggestions) {
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  const std::string k12 = put("K12.RLT", sample());
  // JT1 coded by the engineer, its second layer left out; the codes file
  // has no lines for the other holes, which get suggested codes.
  codesOf(k12, at("K12.LYR"),
          [](const SiteHole&, const SiteLayer& l) { return std::to_string(l.index + 4); });
  {
    const std::string all = slurp(at("K12.LYR"));
    std::string lyr;
    // Keeps only JT1's lines of the codes file the core wrote. Every line ends in "\r\n", and
    // `end` lies just past it, so each kept line carries its own ending.
    for (std::size_t p = 0; p < all.size();) {
      const std::size_t end = all.find("\r\n", p) + 2;
      std::string line = all.substr(p, end - p);
      // size() - 3 is the last character before "\r\n", the line's final field. Setting it to 1
      // leaves layer 2 out of the statistics while it keeps its code 6.
      if (line.rfind("\"JT1\",2,", 0) == 0) line[line.size() - 3] = '1';
      if (line.rfind("\"JT1\",", 0) == 0) lyr += line;
      p = end;
    }
    // One line for each of JT1's three layers. A change in the codes format that broke the filter
    // above would stop the test here.
    ASSERT_EQ(std::count(lyr.begin(), lyr.end(), '\n'), 3) << all;
    put("K12.LYR", lyr);
  }
  // No option names the codes file: K12.LYR is found because it lies beside K12.RLT under the same
  // stem.
  const kv::test::ToolRun r = run({"-o", at("场地.xlsx"), "--csv", at("表"), k12});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("已写入工作簿（4 个孔，"));

  // The core, as the site window would show the same files.
  Site site = readSite({k12}, kBasic);
  // The engineer's codes go in before the suggestions, so that suggestCodes finds JT1 already
  // coded. H2 below, still ⑤, shows that the typed code stands.
  applyCodes(site, readCodes(at("K12.LYR")));
  suggestCodes(site, true);
  const std::vector<Table> tables = {holesTable(site), statisticsTable(site)};
  const std::string dump = dumpWorkbook(at("场地.xlsx"));
  // This shows only that tool and core agree. The literal cells below also fix the values
  // themselves, which a mistake shared by both would otherwise hide.
  EXPECT_EQ(dump, expectedDump(tables));
  // What the engineer typed, and the suggestion beside it.
  EXPECT_THAT(dump, HasSubstr("A2 s JT1 General\nB2 s K12+350 左20m General\nC2 n 6 0.0\n"
                              "D2 n 1.2 0.0\n"));
  EXPECT_THAT(dump, HasSubstr("H2 s ⑤ General\n"));
  EXPECT_THAT(dump, HasSubstr("I2 n 4 0.0 struck tip: 已剔除，不参加统计\n"));
  EXPECT_THAT(dump, HasSubstr("M2 s ⑥ General struck tip: 已剔除，不参加统计\n"));
  EXPECT_THAT(dump, HasSubstr("R2 s ⑦ General\n"));
  EXPECT_THAT(dump, HasSubstr("sheet 分层统计 frozen A2\n"));
  // Each table also as its CSV.
  for (const Table& t : tables)
    EXPECT_EQ(slurp((dir / "表" / (t.name + ".csv")).string()), csvText(t));
  // The inputs as they were: nothing written beside them.
  EXPECT_EQ(slurp(k12), sample());
}

// Both files are the same sample, so JT1 to JT4 occur twice. The codes differ by 5 between the
// files, so a lookup by hole number alone would put the same code in H2 and H6.
TEST_F(SiteTool, EachResultFileTakesTheCodesBesideItselfEvenWhereHoleNumbersComeAgain) {
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  const std::string k12 = put("K12.RLT", sample()), k13 = put("K13.RLT", sample());
  codesOf(k12, at("K12.LYR"),
          [](const SiteHole&, const SiteLayer& l) { return std::to_string(l.index); });
  codesOf(k13, at("K13.LYR"),
          [](const SiteHole&, const SiteLayer& l) { return std::to_string(l.index + 5); });
  const kv::test::ToolRun r = run({"-o", at("场地.xlsx"), k12, k13});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string dump = dumpWorkbook(at("场地.xlsx"));
  // Row 2 is K12's JT1, row 6 K13's JT1.
  EXPECT_THAT(dump, HasSubstr("H2 s ① General\n"));
  EXPECT_THAT(dump, HasSubstr("H6 s ⑥ General\n"));
}

TEST_F(SiteTool, TheSoilSummaryAddsItsSamplesAndTheirStatisticsWithTheCodesBesideIt) {
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  const std::string k12 = put("K12.RLT", sample()), soilFile = put("S.CSV", soilSummary());
  // T-1 coded by the engineer; the other samples get suggested codes.
  put("S.LYR", "\"T-1\",\"3\",0\r\n");
  // Only the summary is named; S.LYR is taken from beside S.CSV. K12.RLT has no codes file here,
  // so its layers carry suggested codes alone.
  const kv::test::ToolRun r = run({"--soil", soilFile, "-o", at("场地.xlsx"), k12});
  ASSERT_EQ(r.code, 0) << r.err;

  Site site = readSite({k12}, kBasic);
  suggestCodes(site, true);
  SoilSummary soil = readSoilSummary(soilFile);
  readSoilCodes(at("S.LYR"), soil);
  suggestSoilCodes(soil, true);
  const std::vector<Table> tables = {holesTable(site), statisticsTable(site),
                                     soilSamplesTable(soil), soilStatisticsTable(soil)};
  const std::string dump = dumpWorkbook(at("场地.xlsx"));
  EXPECT_EQ(dump, expectedDump(tables));
  EXPECT_THAT(dump, HasSubstr("sheet 试样 frozen A2\n"));
  EXPECT_THAT(dump, HasSubstr("sheet 试样统计 frozen A2\n"));
  EXPECT_THAT(dump, HasSubstr(" s ③ General\n"));
  // The suggested codes go into the workbook only: the codes file still holds its single line for
  // T-1.
  EXPECT_EQ(slurp(at("S.LYR")), "\"T-1\",\"3\",0\r\n");
}

// In these cases exit code 1 goes with input files that are missing or do not hold up, and 2 with
// arguments that cannot be carried out. Either way standard output stays empty and the folder
// keeps just what the case put there.
TEST_F(SiteTool, BadInputIsToldWithFileLineAndHoleAndNothingIsWritten) {
  struct Case {
    std::string name;
    // A function, not a ready list, because the folder is emptied before each case and the files
    // must be made after that.
    std::function<std::vector<std::string>()> setUp;  // the arguments after the program folder
    int code;
    std::vector<std::string> says;
  };
  const std::string out = at("场地.xlsx");
  const Case cases[] = {
      {"a hole whose layering is refused",
       [&] {
         // The count is raised from 4 to 5 while the line still lists four depths, so JT2's
         // layering no longer holds.
         return std::vector<std::string>{
             "-o", out,
             put("K12.RLT", sample(" 4 , 1.5 , 3.8 , 6.2 , 8.3 ", " 5 , 1.5 , 3.8 , 6.2 , 8.3 "))};
       },
       1,
       {at("K12.RLT") + " 第22行：钻孔JT2的分层数据不成立",
        at("K12.RLT") + " 第11行：钻孔JT2的分层不成立：工作簿中它将没有分层，也不参加统计\n",
        "输入有误，未写入任何文件。"}},
      {"the codes of another result file",
       [&] {
         const std::string other = put("ZK.RLT", sample());
         std::string bytes = slurp(other);
         // Renames JT1 to JT4 as ZK1 to ZK4. The loop ends because the replacement no longer
         // contains the text searched for. This file serves only to make ZK.LYR, whose holes then
         // match none in K12.RLT.
         for (std::size_t p; (p = bytes.find("\nJT")) != std::string::npos;)
           bytes.replace(p, 3, "\nZK");
         put("ZK.RLT", bytes);
         codesOf(other, at("ZK.LYR"),
                 [](const SiteHole&, const SiteLayer&) { return std::string("1"); });
         return std::vector<std::string>{"--codes", at("ZK.LYR"), "-o", out,
                                         put("K12.RLT", sample())};
       },
       1,
       {at("ZK.LYR") + "：其中没有一个孔与所开的成果文件相符", "未写入任何文件"}},
      {"codes beside of a layering changed since",
       [&] {
         // K12.RLT is written twice: first with 1.5 as JT1's first depth, from which the codes
         // file is made, then below as the plain sample with 1.2. The codes file thus records a
         // layering the result file no longer has.
         const std::string k12 = put("K12.RLT", sample(" 3 , 1.2 , 4 , 6 ", " 3 , 1.5 , 4 , 6 "));
         codesOf(k12, at("K12.LYR"),
                 [](const SiteHole&, const SiteLayer& l) { return std::to_string(l.index); });
         return std::vector<std::string>{"-o", out, put("K12.RLT", sample())};
       },
       1,
       {at("K12.RLT") + "，第2行，钻孔JT1：分层与分层编号文件 " + at("K12.LYR") +
            "，第1行起所记的不同",
        "未写入任何文件"}},
      {"a CSV without the soil summary's columns",
       [&] {
         return std::vector<std::string>{"--soil", put("S.CSV", "\"a\",\"b\"\r\n1,2\r\n"), "-o",
                                         out, put("K12.RLT", sample())};
       },
       1,
       {at("S.CSV") + "，第", "未写入任何文件"}},
      {"the codes of samples the summary lacks",
       [&] {
         put("S.LYR", "\"T-9\",\"1\",0\r\n");
         return std::vector<std::string>{"--soil", put("S.CSV", soilSummary()), "-o", out,
                                         put("K12.RLT", sample())};
       },
       1,
       {at("S.LYR") + "，第1行，试样T-9：汇总表中没有这个试样", "未写入任何文件"}},
      {"a missing result file",
       [&] {
         return std::vector<std::string>{"-o", out, at("没有.RLT")};
       },
       1,
       {"korvane-site：找不到成果文件：" + at("没有.RLT") + "\n"}},
      {"no -o",
       [&] { return std::vector<std::string>{put("K12.RLT", sample())}; },
       2,
       {"korvane-site：缺少 -o 输出.xlsx\n用法：korvane-site "}},
      {"a result file named twice, once through a link",
       [&] {
         const std::string k12 = put("K12.RLT", sample());
         // The two paths differ as text, so the repetition shows only when they are resolved to
         // the file behind them.
         fs::create_symlink(k12, at("K12-LINK.RLT"));
         return std::vector<std::string>{"-o", out, k12, at("K12-LINK.RLT")};
       },
       2,
       {"korvane-site：成果文件给了两次：" + at("K12-LINK.RLT") + " 与 " + at("K12.RLT") +
        " 是同一个文件\n"}},
      {"the output is the result file",
       [&] {
         // With --force the refusal to overwrite an existing file, which also exits with 2, cannot
         // be what answers here.
         const std::string k12 = put("K12.RLT", sample());
         return std::vector<std::string>{"--force", "-o", k12, k12};
       },
       2,
       {"korvane-site：输出文件不能是输入文件：" + at("K12.RLT") + " 与 " + at("K12.RLT") +
        " 是同一个文件\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> args = c.setUp();
    // Every case also asks for CSV files, so the checks below cover that folder as well as the
    // workbook.
    args.insert(args.begin(), {"--csv", at("表")});
    // Counted after the case's own files are in place and before the tool runs. The same count
    // afterwards shows that no extra file, such as a half-written or temporary one, stays in the
    // folder.
    const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    const kv::test::ToolRun r = run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& s : c.says) EXPECT_THAT(r.err, HasSubstr(s));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(at("表")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before);
  }
}

TEST_F(SiteTool, AnExistingWorkbookIsKeptWithoutForceAndReplacedWholeWithIt) {
  const std::string k12 = put("K12.RLT", sample()), out = put("场地.xlsx", "old");
  const kv::test::ToolRun kept = run({"-o", out, k12});
  EXPECT_EQ(kept.code, 2);
  EXPECT_THAT(kept.err,
              HasSubstr("korvane-site：输出文件已存在：" + out + "（加 --force 覆盖）\n"));
  EXPECT_EQ(slurp(out), "old");

  const kv::test::ToolRun replaced = run({"--force", "-o", out, k12});
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  // An .xlsx file is a ZIP archive and so starts with "PK"; the "old" content is gone.
  EXPECT_EQ(slurp(out).substr(0, 2), "PK");
  // Onto standard output the same workbook, and nothing else there.
  const kv::test::ToolRun piped = run({"-o", "-", k12});
  EXPECT_EQ(piped.code, 0) << piped.err;
  // The skip comes only here, so that the checks above, which do not need the reader, run on
  // machines without openpyxl too.
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  // The piped bytes are saved to a file for the reader, and the dumps are compared, so the sheets'
  // contents must agree and not the archives byte for byte.
  EXPECT_EQ(dumpWorkbook(put("piped.xlsx", piped.out)), dumpWorkbook(out));
}

// The workbook for standard output is assembled in the temporary folder; a
// TMPDIR naming none (a script's folder gone) still gives it, as it gives
// the C library's temporary files.
TEST_F(SiteTool, StandardOutputGetsTheWorkbookWhenTmpdirNamesNoFolder) {
  const std::string k12 = put("K12.RLT", sample());
  // `run` cannot set the environment, so a shell does. After -c and its script, the first argument
  // becomes $0, here the folder that does not exist, and the rest become "$@", the tool and its
  // arguments. exec replaces the shell, so the exit code is the tool's own.
  const kv::test::ToolRun r =
      kv::test::runTool({{"/bin/sh", "-c", "TMPDIR=\"$0\" exec \"$@\"", at("没有的文件夹"),
                          KORVANE_SITE_TOOL, "--program-folder", kBasic, "-o", "-", k12}});
  EXPECT_EQ(r.code, 0) << r.err;
  // The sample's four holes JT1 to JT4.
  EXPECT_THAT(r.err, ::testing::StartsWith("已写入工作簿（4 个孔，"));
  // Together with the start checked above, this leaves no room for a warning about the folder
  // before or after the summary.
  EXPECT_THAT(r.err, ::testing::EndsWith("）：标准输出\n"));
  EXPECT_EQ(r.out.substr(0, 2), "PK");
  if (readerMissing()) GTEST_SKIP() << "python3-openpyxl is missing";
  const std::string out = at("场地.xlsx");
  // The reference workbook is made by a normal run to a file, with TMPDIR left as the test found
  // it.
  ASSERT_EQ(run({"-o", out, k12}).code, 0);
  EXPECT_EQ(dumpWorkbook(put("piped.xlsx", r.out)), dumpWorkbook(out));
}

}  // namespace
}  // namespace kv::site
