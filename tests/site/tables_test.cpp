/*
 * Checks how tables turn into text: the CSV form of a hand-made table, and the rows the statistics
 * table builds from a small site. A cell carries its shown text beside an optional number, and the
 * tests look at both.
 */
#include "site/tables.h"

#include <gtest/gtest.h>

#include "textio/gbk.h"

namespace kv::site {
namespace {

TEST(Tables, CsvIsGbkWithCrLfQuotedTextsAndTheShownDecimals) {
  Table t;
  t.header = {"孔号", "层底(m)", "备注"};
  Cell no{"JT\"1", {}, 0, false, ""};
  Cell depth{"1.50", 1.5, 2, false, ""};
  // Struck and tip have no place in a CSV: this cell comes out as a plain 0.05. Numbers go
  // unquoted, texts quoted with inner quotes doubled, and an empty text leaves an empty field.
  Cell small{"0.05", 0.05, 2, true, "已剔除"};
  Cell none{"", {}, 0, false, ""};
  t.rows = {{no, depth, none},
            {Cell{"②-1", {}, 0, false, ""}, small, Cell{"a,b", {}, 0, false, ""}}};
  EXPECT_EQ(csvText(t), utf8ToGbk("\"孔号\",\"层底(m)\",\"备注\"\r\n"
                                  "\"JT\"\"1\",1.50,\r\n"
                                  "\"②-1\",0.05,\"a,b\"\r\n"));
}

TEST(Tables, StatisticsRowsShowTheStandardValueOrWhyNot) {
  Site site;
  for (int i = 0; i < 6; ++i) {
    SiteHole h;
    h.number = "JT" + std::to_string(i + 1);
    const double ps[] = {10, 12, 11, 13, 9, 11};
    h.layers.push_back({1, 0, 1.0 + 0.1 * i, ps[i], Value(0.25), Value::single(3.5f), "1"});
    // Code 2 in the first five holes only.
    if (i < 5) h.layers.push_back({2, 1.5, 3.0, 2.0, Value(), Value(), "2"});
    site.holes.push_back(h);
  }
  const Table t = statisticsTable(site);
  EXPECT_EQ(t.name, "分层统计");
  // Two codes with four quantities each, so rows 0 to 3 belong to ① and 4 to 7 to ②.
  ASSERT_EQ(t.rows.size(), 8u);
  auto texts = [&](std::size_t r) {
    std::vector<std::string> out;
    for (const Cell& c : t.rows[r]) out.push_back(c.text);
    return out;
  };
  // Ps of ①: the worked example of six values (γs 0.893857, φk 9.832426).
  EXPECT_EQ(texts(1), (std::vector<std::string>{"①", "比贯入阻力Ps(MPa)", "6", "9.00", "13.00",
                                                "11.00", "1.41", "0.129", "0.894", "9.83", ""}));
  // The cell's number is rounded to the shown decimals, 9.83 and not 9.832426.
  EXPECT_EQ(t.rows[1][9].number, 9.83);
  EXPECT_EQ(texts(2)[5], "0.250");
  EXPECT_EQ(texts(3)[5], "3.50");
  // ②: five holes, no standard value; no table entries, no values.
  EXPECT_EQ(texts(4)[2], "5");
  EXPECT_EQ(texts(4)[9], "—");
  EXPECT_EQ(t.rows[4][9].tip, "样本数少于6，不给标准值");
  // An empty Value is not counted, so n is 0 although five holes have the layer.
  EXPECT_EQ(texts(6)[2], "0");
  EXPECT_EQ(texts(6)[3], "");
}

}  // namespace
}  // namespace kv::site
