// Chainages read from the texts offices write, and the holes placed along
// the route by them.
#include <gtest/gtest.h>

#include "site/chainage.h"

namespace kv::site {
namespace {

TEST(Chainage, ReadsTheFirstMarkOfALocationText) {
  struct Case {
    const char* text;
    std::optional<double> metres;
    const char* offset;
  };
  const Case cases[] = {
      {"K12+350 左20m", 12350.0, "左20m"},
      {"K12+350.5", 12350.5, ""},
      {"k12+350", 12350.0, ""},
      {"K0+050 中线", 50.0, "中线"},
      {"\xEF\xBC\xAB"
       "12\xEF\xBC\x8B"
       "350 右15m",
       12350.0, "右15m"},                        // Ｋ12＋350
      {"ｋ3＋020.25　右15m", 3020.25, "右15m"},  // the ideographic space trimmed
      {"主线K12+350左20m", 12350.0, "左20m"},
      {"K12 +350", std::nullopt, ""},  // no + right after the kilometres
      {"K+350 then K7+100 x", 7100.0, "x"},
      {"DK5+200", 5200.0, ""},
      {"路基左侧", std::nullopt, ""},
      {"125.36", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"K12+", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parseChainage(c.text);
    ASSERT_EQ(got.has_value(), c.metres.has_value());
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->metres, *c.metres);
    EXPECT_EQ(got->offset, c.offset);
  }
}

TEST(Chainage, PlainNumbersAndTheRouteForm) {
  EXPECT_EQ(plainNumber("125.36"), 125.36);
  EXPECT_EQ(plainNumber(" -3.5 "), -3.5);
  EXPECT_EQ(plainNumber("12"), 12.0);
  EXPECT_EQ(plainNumber("K12+350"), std::nullopt);
  EXPECT_EQ(plainNumber("12.5m"), std::nullopt);
  EXPECT_EQ(plainNumber(""), std::nullopt);
  EXPECT_EQ(plainNumber("."), std::nullopt);
  EXPECT_EQ(chainageText(12350), "K12+350");
  EXPECT_EQ(chainageText(12350.5), "K12+350.5");
  EXPECT_EQ(chainageText(50), "K0+050");
  EXPECT_EQ(chainageText(3020.25), "K3+020.25");
}

std::vector<std::size_t> order(const Placement& p) {
  std::vector<std::size_t> o;
  for (const Station& s : p.stations) o.push_back(s.hole);
  return o;
}

TEST(Placement, GapsDuplicatesAndMissingChainages) {
  // A gap (350 to 900), two holes at one chainage, one without a chainage,
  // and one whose chainage stands in the elevation field.
  const Placement p = placeHoles({{"JT1", "K12+350 左20m", "125.36"},
                                  {"JT2", "K12+900", "124.8"},
                                  {"JT3", "路基中心", "123"},
                                  {"JT4", "K12+900 右5m", "124.1"},
                                  {"JT5", "", "K13+050"}});
  EXPECT_EQ(order(p), (std::vector<std::size_t>{0, 1, 3, 4, 2}));
  // Mean spacing of the holes with a chainage: (13050 - 12350) / 3.
  EXPECT_NEAR(p.spacing, 700.0 / 3, 1e-9);
  EXPECT_NEAR(p.stations[4].chainage, 13050 + 700.0 / 3, 1e-9);
  EXPECT_TRUE(p.stations[4].noChainage);
  EXPECT_FALSE(p.stations[0].noChainage);
  EXPECT_EQ(p.stations[0].offset, "左20m");
  EXPECT_EQ(p.stations[2].offset, "右5m");
  EXPECT_DOUBLE_EQ(p.stations[1].chainage, p.stations[2].chainage);
  EXPECT_DOUBLE_EQ(p.stations[0].collar, 125.36);
  // The chainage in the elevation field leaves the collar at 0, noted.
  EXPECT_FALSE(p.stations[3].collarKnown);
  EXPECT_DOUBLE_EQ(p.stations[3].collar, 0);
  ASSERT_EQ(p.notes.size(), 2u);
  EXPECT_EQ(p.notes[0], "JT5 的孔口标高“K13+050”不是数字，按 0 m 绘制");
  EXPECT_EQ(p.notes[1], "JT3 无里程，按平均孔距排在 K13+283.33");
}

TEST(Placement, BackwardsChainageIsSortedAndNoted) {
  const Placement p =
      placeHoles({{"A", "K1+300", "10"}, {"B", "K1+100", "11"}, {"C", "K1+200", "12"}});
  EXPECT_EQ(order(p), (std::vector<std::size_t>{1, 2, 0}));
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_EQ(p.notes[0], "里程不按孔序递增（B K1+100 在 A K1+300 之后），已按里程排序");
  // None with a chainage: from 0 at the default spacing, in file order.
  const Placement q = placeHoles({{"X", "", "1"}, {"Y", "", "2"}});
  EXPECT_EQ(order(q), (std::vector<std::size_t>{0, 1}));
  EXPECT_DOUBLE_EQ(q.stations[0].chainage, 0);
  EXPECT_DOUBLE_EQ(q.stations[1].chainage, 50);
  EXPECT_TRUE(placeHoles({}).stations.empty());
}

}  // namespace
}  // namespace kv::site
