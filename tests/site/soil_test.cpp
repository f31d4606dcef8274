/*
 * Follows a soil test summary from its CSV file to the statistics: samples are read, given stratum
 * codes by suggestion or by hand, saved to a codes file beside the summary, and grouped by code
 * into figures and a table. The fixture joins the heading of a summary the soil window wrote to
 * made-up rows, so the tests share one layout of twenty columns. Codes are set before the
 * statistics are taken, since these have one entry per code. An excluded sample keeps its code and
 * its line in the codes file but drops out of the figures.
 */
#include "site/soil_codes.h"

#include <gtest/gtest.h>

#include "site/tables.h"
#include "site_fixture.h"
#include "textio/gbk.h"

namespace kv::site {
namespace {

using testing::SiteFolder;

class Soil : public SiteFolder {
 protected:
  // The heading rows of the summary the soil window wrote in the end-to-end run.
  static std::string heading() {
    // The bytes stay in GBK as on disk, so whatever is searched for in them or joined to them has
    // to be GBK or plain ASCII. The file must hold five CR LF line ends, because the cut falls
    // just after the fifth.
    const std::string bytes = slurp(KORVANE_SOIL_SUMMARY);
    std::size_t end = 0;
    for (int i = 0; i < 5; ++i) end = bytes.find("\r\n", end) + 2;
    return bytes.substr(0, end);
  }
  // A sample row as the window writes it: site, number, depth, then w and e.
  static std::string row(const std::string& no, double depth, const std::string& w,
                         const std::string& e, const std::string& name) {
    // Twenty fields, counted from 0: depth is 2, w is 4, e is 15 and the soil name 18. The reader
    // refuses a row with another count, and the statistics test relies on w being column 4.
    return utf8ToGbk("\"K1+000\",\"" + no + "\"," + generalForm(depth) + ",\"2.70\",\"" + w +
                     "\",\"30.00\",\"1.90\",\"1.46\",\"41.14\",\"24.40\",\"16.74\",\".33\","
                     "\"33.86\",\"10.94\",\"45.87\",\"" +
                     e + "\",\".67\",\"95.59\",\"" + name + "\",\"可塑\"\r\n");
  }
  // Seven clay samples from 1 to 4 m (T-7 excluded later) and two sands deeper.
  std::string summary() {
    std::string b = heading();
    const char* w[] = {"30.00", "28.00", "32.00", "31.00", "29.00", "30.00", "60.00"};
    // Depths are 1.0, 1.5 and so on to 4.0 m. T-7 alone has a water content far from the rest, 60
    // against 28 to 32, so leaving it out visibly moves the mean.
    for (int i = 0; i < 7; ++i)
      b += row("T-" + std::to_string(i + 1), 1 + 0.5 * i, w[i], ".85", "粉质黏土");
    b += row("T-8", 9.5, "18.00", ".60", "砂");
    b += row("T-9", 10.5, "19.00", ".62", "砂");
    return put("S.CSV", b);
  }
};

TEST_F(Soil, ReadsTheSummaryTheSoilWindowWrites) {
  const SoilSummary soil = readSoilSummary(KORVANE_SOIL_SUMMARY);
  EXPECT_EQ(soil.title, "K12+000至K18+500段路基土工试验");
  ASSERT_EQ(soil.samples.size(), 2u);
  EXPECT_EQ(soil.samples[0].line, 6);
  EXPECT_EQ(soil.columns.at(3), "比重");
  EXPECT_EQ(soil.samples[0].number(11), 0.27);
  EXPECT_FALSE(soil.samples[1].number(11));  // empty: no limit test
  // 取样深度 to 饱和度Sr, every one holding a number somewhere.
  EXPECT_EQ(soil.numericColumns,
            (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  const Table t = soilSamplesTable(soil);
  // The twenty columns of the file and one more at the end for the stratum code.
  ASSERT_EQ(t.header.size(), 21u);
  EXPECT_EQ(t.header.back(), "分层编号");
  EXPECT_EQ(t.rows[0][11].text, "0.27");
  EXPECT_EQ(t.rows[0][11].decimals, 2);
  EXPECT_EQ(t.rows[1][11].text, "");
  EXPECT_EQ(t.rows[0][18].text, "低液限粘土CL");
}

TEST_F(Soil, ACsvWithoutTheColumnsIsRefusedNamingFileAndLine) {
  std::string wrongColumn = heading();
  const std::string sr = utf8ToGbk("\"饱和度Sr\"");
  // The needle was converted to GBK because the heading is raw file bytes. Only the name of the
  // 18th column changes, so the refusal must come from comparing column names, not from counting
  // them.
  wrongColumn.replace(wrongColumn.find(sr), sr.size(), "\"Sr\"");
  const struct {
    std::string bytes;
    std::string said;
  } cases[] = {
      {"a,b,c\r\n1,2,3\r\n",
       "，第1行：不是土工试验综合成果汇总表（第一行应为“土工试验综合成果汇总表”），未读入"},
      {wrongColumn, "，第4行：第18列应为“饱和度Sr”，却是“Sr”：这不是土工试验汇总表的列，未读入"},
      {heading() + "\"K1\",\"T-1\",1.5\r\n", "，第6行：试样行应有20项，这一行有3项，未读入"},
      {heading().substr(0, heading().find("\r\n") + 2), "汇总表的表头不完整（应有5行），未读入"},
  };
  // A case that does not throw is recorded as a failure and the loop goes on, so one run reports
  // on all four inputs.
  for (const auto& c : cases) {
    const std::string p = put("BAD.CSV", c.bytes);
    try {
      readSoilSummary(p);
      ADD_FAILURE() << c.said;
    } catch (const SiteError& e) {
      // The message has to open with the path of the file; the reason may follow anywhere after
      // it.
      EXPECT_EQ(std::string(e.what()).substr(0, p.size()), p);
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

TEST_F(Soil, CodesFromSoilNameAndDepthKeptBesideTheSummary) {
  const std::string csv = summary();
  SoilSummary soil = readSoilSummary(csv);
  // With false the codes are all suggested afresh; with true, as further down, typed ones are
  // kept.
  suggestSoilCodes(soil, false);
  std::string codes;
  for (const SoilSample& s : soil.samples) codes += s.code + " ";
  EXPECT_EQ(codes, "1 1 1 1 1 1 1 2 2 ");
  soil.samples[6].excluded = true;
  soil.samples[8].code = "3";
  // The mark goes with the code: without it a later suggestion could overwrite the 3.
  soil.samples[8].typed = true;
  const std::string lyr = soilCodesFileName(csv);
  EXPECT_EQ(lyr, (dir / "S.LYR").string());
  writeSoilCodes(lyr, soil);
  // Each line holds the sample number, its code and 1 for excluded or 0. There is no field for
  // typed.
  EXPECT_EQ(slurp(lyr),
            "\"T-1\",\"1\",0\r\n\"T-2\",\"1\",0\r\n\"T-3\",\"1\",0\r\n"
            "\"T-4\",\"1\",0\r\n\"T-5\",\"1\",0\r\n\"T-6\",\"1\",0\r\n"
            "\"T-7\",\"1\",1\r\n\"T-8\",\"2\",0\r\n\"T-9\",\"3\",0\r\n");
  SoilSummary again = readSoilSummary(csv);
  EXPECT_TRUE(readSoilCodes(lyr, again).empty());
  EXPECT_TRUE(again.samples[6].excluded);
  EXPECT_EQ(again.samples[8].code, "3");
  // Suggested again, the typed code stays.
  suggestSoilCodes(again, true);
  // A fresh suggestion gave T-9 the code 2 above, so the 3 survives only because a code read from
  // the file counts as one to keep.
  EXPECT_EQ(again.samples[8].code, "3");
  EXPECT_EQ(again.samples[7].code, "2");

  // A sample gone from the summary keeps its line; a new one is told.
  put("S.LYR", slurp(lyr) + "\"T-20\",\"4\",0\r\n");
  const std::vector<CodeMismatch> m = readSoilCodes(lyr, again);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, lyr + "，第10行，试样T-20：汇总表中没有这个试样，它的分层编号保留在文件中");
  // T-20 has no row in the summary, yet saving must carry its line over from the file already on
  // disk.
  writeSoilCodes(lyr, again);
  EXPECT_NE(slurp(lyr).find("\"T-20\",\"4\",0\r\n"), std::string::npos);

  // A codes file that does not read is not replaced: its other samples'
  // lines would be lost.
  const std::string bad = "\"T-1\",\"1\",0\r\n\"T-20\",\"4\",2\r\n";
  // Only the second line is bad, its mark being 2. One such line is enough to stop the save, and
  // the message wraps the reader's own error with its line number.
  put("S.LYR", bad);
  try {
    writeSoilCodes(lyr, again);
    ADD_FAILURE() << "a codes file that does not read was replaced";
  } catch (const SiteError& e) {
    EXPECT_EQ(std::string(e.what()), "分层编号文件 " + lyr +
                                         " 读不出，其中的编号会丢失，分层编号未保存，文件未改动（" +
                                         lyr + "，第2行：剔除标记“2”应为0或1，未读入）");
  }
  EXPECT_EQ(slurp(lyr), bad);
}

TEST_F(Soil, TheSameSoilFarDeeperIsAnotherStratum) {
  const std::string csv = summary();
  // The old bytes are read before the file is written again under the same name, so csv still
  // names the right file. T-10 repeats the name, w and e of T-1 but lies 9 m below the last clay
  // at 4 m, with the sands between.
  put("S.CSV", slurp(csv) + row("T-10", 13.0, "30.00", ".85", "粉质黏土"));
  SoilSummary soil = readSoilSummary(csv);
  suggestSoilCodes(soil, false);
  std::string codes;
  for (const SoilSample& s : soil.samples) codes += s.code + " ";
  EXPECT_EQ(codes, "1 1 1 1 1 1 1 2 2 3 ");
}

TEST_F(Soil, StatisticsOfEveryNumericColumnWithoutTheExcluded) {
  SoilSummary soil = readSoilSummary(summary());
  suggestSoilCodes(soil, false);
  const std::size_t w = 4;  // 天然W
  // The statistics of a stratum run parallel to numericColumns, so a file column must first be
  // turned into its position there. With 2 and 3 numeric too, column 4 is at position 2.
  const auto at = std::find(soil.numericColumns.begin(), soil.numericColumns.end(), w) -
                  soil.numericColumns.begin();
  // 30, 28, 32, 31, 29, 30 and 60: with 60 the mean is 34.29.
  EXPECT_NEAR(soilStatistics(soil)[0].of[static_cast<std::size_t>(at)].mean, 34.285714, 1e-6);
  soil.samples[6].excluded = true;
  const std::vector<SoilStatistics> stats = soilStatistics(soil);
  ASSERT_EQ(stats.size(), 2u);
  ASSERT_EQ(stats[0].of.size(), soil.numericColumns.size());
  const Statistic& st = stats[0].of[static_cast<std::size_t>(at)];
  // Water content is unfavourable when high: γs takes the plus.
  // σ = √(10/5) = 1.414214, δ = 0.047140, γs = 1 + 0.825600 δ.
  EXPECT_EQ(st.n, 6);
  EXPECT_DOUBLE_EQ(st.mean, 30);
  // The factor 0.825600 is 1.704/√6 + 4.678/36 for n = 6; the standard value is then 30 × 1.038919
  // = 31.1676.
  EXPECT_NEAR(st.gammaS, 1.038919, 1e-6);
  EXPECT_NEAR(*st.standard, 31.167574, 1e-6);

  const Table t = soilStatisticsTable(soil);
  // One row per numeric column for each of the two strata, all of the first stratum before the
  // second. The sands' row for w is therefore a whole block further on.
  ASSERT_EQ(t.rows.size(), 2 * soil.numericColumns.size());
  const auto& r = t.rows[static_cast<std::size_t>(at)];
  EXPECT_EQ(r[0].text, "①");
  EXPECT_EQ(r[1].text, "天然W");
  EXPECT_EQ(r[5].text, "30.00");
  EXPECT_EQ(r[9].text, "31.17");
  // The sands: two samples, no standard value.
  const auto& sand = t.rows[soil.numericColumns.size() + static_cast<std::size_t>(at)];
  EXPECT_EQ(sand[2].text, "2");
  EXPECT_EQ(sand[9].text, "—");
  EXPECT_EQ(sand[9].tip, "样本数少于6，不给标准值");
}

}  // namespace
}  // namespace kv::site
