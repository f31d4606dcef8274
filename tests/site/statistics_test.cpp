/*
 * Checks the figures for a list of values, then the same figures gathered by stratum code over the
 * holes of a site. The first tests fix the formula by hand-worked numbers: mean, deviation with n
 * - 1, and a correction factor that lowers or raises the mean according to the unfavourable side.
 * The last one shows that excluding a layer removes it from the statistics yet leaves it in the
 * table of holes, struck out.
 */
#include "site/statistics.h"

#include <gtest/gtest.h>

#include "site/tables.h"

namespace kv::site {
namespace {

// Worked by hand: 1.704/√6 = 0.695655, 4.678/36 = 0.129944, δ = 1.414214/11.
TEST(Statistics, SixValuesGiveTheCorrectionFactorOnTheUnfavourableSide) {
  // The sum is 66 and the mean 11; the squared deviations add up to 10, and 10 / 5 = 2 gives σ =
  // 1.414214.
  const std::vector<double> v{10, 12, 11, 13, 9, 11};
  const Statistic low = statistic(v, Side::Low);
  EXPECT_EQ(low.n, 6);
  EXPECT_DOUBLE_EQ(low.min, 9);
  EXPECT_DOUBLE_EQ(low.max, 13);
  EXPECT_DOUBLE_EQ(low.mean, 11);
  EXPECT_NEAR(low.sd, 1.414214, 1e-6);
  EXPECT_NEAR(low.cv, 0.128565, 1e-6);
  // 1 - 0.825600 × 0.128565 = 0.893857. For the high side the same product is added, giving
  // 1.106143.
  EXPECT_NEAR(low.gammaS, 0.893857, 1e-6);
  ASSERT_TRUE(low.standard);
  EXPECT_NEAR(*low.standard, 9.832426, 1e-6);
  EXPECT_TRUE(low.noStandardReason.empty());
  EXPECT_TRUE(low.outliers.empty());
  const Statistic high = statistic(v, Side::High);
  EXPECT_NEAR(high.gammaS, 1.106143, 1e-6);
  EXPECT_NEAR(*high.standard, 12.167574, 1e-6);
}

// 1..30: σ² = n(n+1)/12 = 77.5; 1.704/√30 = 0.311108, 4.678/900 = 0.005198.
TEST(Statistics, ThirtyValues) {
  std::vector<double> v;
  for (int i = 1; i <= 30; ++i) v.push_back(i);
  const Statistic st = statistic(v, Side::Low);
  EXPECT_EQ(st.n, 30);
  EXPECT_DOUBLE_EQ(st.mean, 15.5);
  EXPECT_NEAR(st.sd, 8.803408, 1e-6);
  EXPECT_NEAR(st.cv, 0.567962, 1e-6);
  // With 30 values the two terms add up to only 0.316306, against 0.825600 for six, so γs = 1 -
  // 0.316306 × 0.567962.
  EXPECT_NEAR(st.gammaS, 0.820351, 1e-6);
  EXPECT_NEAR(*st.standard, 12.715445, 1e-6);
}

TEST(Statistics, FewerThanSixValuesGiveNoStandardValueAndSayWhy) {
  // Five is the last count below the limit. With no values or one, dividing by n or n - 1 would be
  // a division by zero.
  for (const std::vector<double>& v : {std::vector<double>{}, {4.2}, {1, 2, 3, 4, 5}}) {
    const Statistic st = statistic(v, Side::Low);
    EXPECT_FALSE(st.standard) << v.size();
    EXPECT_EQ(st.noStandardReason, "样本数少于6，不给标准值") << v.size();
  }
  const Statistic five = statistic({1, 2, 3, 4, 5}, Side::Low);
  EXPECT_DOUBLE_EQ(five.mean, 3);
  // The other figures are still given: √(10 / 4) = 1.581139.
  EXPECT_NEAR(five.sd, 1.581139, 1e-6);
}

// Eleven values of 10 and one of 100: φm = 17.5, σ = √675 = 25.98, and
// 100 - 17.5 = 82.5 > 3σ = 77.9; the statistic still takes it.
TEST(Statistics, ValueBeyondThreeSigmaIsFlaggedNotDropped) {
  std::vector<double> v(11, 10.0);
  v.insert(v.begin() + 4, 100);
  const Statistic st = statistic(v, Side::Low);
  // Outliers are positions in the input counted from 0, not the values themselves.
  EXPECT_EQ(st.outliers, std::vector<int>{4});
  EXPECT_EQ(st.n, 12);
  EXPECT_DOUBLE_EQ(st.mean, 17.5);
  EXPECT_NEAR(st.sd, 25.980762, 1e-6);
  EXPECT_NEAR(st.gammaS, 0.221485, 1e-6);
}

// Seven holes whose layer 2 is coded "2"; the one excluded is left out.
Site sevenHoles() {
  Site site;
  const double ps[] = {3.0, 3.2, 2.8, 3.1, 2.9, 3.0, 9.9};
  for (int i = 0; i < 7; ++i) {
    SiteHole h;
    h.number = "JT" + std::to_string(i + 1);
    h.file = "S.RLT";
    h.line = 2 + 10 * i;
    SiteLayer top{1, 0, 1.5, 1.0, Value(0.1), Value::single(3.5f), "1"};
    // Thickness is bottom less top, 2.5 + 0.1 i, so each hole gives a different value.
    SiteLayer mid{2, 1.5, 4.0 + 0.1 * i, ps[i], Value(0.2 + 0.01 * i), Value::single(6.0f), "2"};
    mid.excluded = i == 6;
    h.layers = {top, mid};
    site.holes.push_back(h);
  }
  return site;
}

TEST(Statistics, ExcludedValueIsLeftOutAndShownStruck) {
  Site site = sevenHoles();
  const std::vector<LayerStatistics> stats = siteStatistics(site);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[1].code, "2");
  const Statistic& ps = stats[1].of[static_cast<std::size_t>(Quantity::Ps)];
  // 3.0, 3.2, 2.8, 3.1, 2.9, 3.0: six left, the 9.9 out.
  EXPECT_EQ(ps.n, 6);
  EXPECT_DOUBLE_EQ(ps.max, 3.2);
  EXPECT_NEAR(ps.mean, 3.0, 1e-12);
  ASSERT_TRUE(ps.standard);
  const Statistic& thick = stats[1].of[static_cast<std::size_t>(Quantity::Thickness)];
  // Exclusion belongs to the layer, so all its quantities lose it, not just the odd Ps. The
  // thicknesses 2.5 to 3.0 average 2.75; with the seventh hole it would be 2.8.
  EXPECT_EQ(thick.n, 6);
  EXPECT_NEAR(thick.mean, 2.75, 1e-12);
  // Taken back in, the statistic has seven values.
  site.holes[6].layers[1].excluded = false;
  EXPECT_EQ(siteStatistics(site)[1].of[static_cast<std::size_t>(Quantity::Ps)].n, 7);

  site.holes[6].layers[1].excluded = true;
  const Table holes = holesTable(site);
  // One row per hole, its layers side by side, which is why only some cells of the last row need
  // be struck.
  ASSERT_EQ(holes.rows.size(), 7u);
  int struck = 0;
  for (const Cell& c : holes.rows[6]) struck += c.struck;
  EXPECT_GT(struck, 0);
  for (const Cell& c : holes.rows[5]) EXPECT_FALSE(c.struck) << c.text;
}

}  // namespace
}  // namespace kv::site
