// Suggested boundaries on profiles with known layers, and the statistics of
// the readings of each layer.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <random>

#include "cpt/layer_picks.h"
#include "cpt/suggest.h"
#include "cpt/synthetic.h"
#include "cpt_fixture.h"

namespace kv::cpt::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Layers of the given Ps and thickness (tenths), each reading off its level
// by a repeating few per cent, as a real sounding wobbles.
std::vector<double> profile(std::initializer_list<std::pair<double, int>> layers) {
  static const double wobble[] = {1.00, 1.04, 0.97, 1.02, 0.95, 1.03, 0.99, 1.05, 0.96};
  std::vector<double> ps;
  for (const auto& [level, tenths] : layers)
    for (int i = 0; i < tenths; ++i)
      ps.push_back(std::round(level * wobble[ps.size() % std::size(wobble)]));
  return ps;
}

TEST(Suggest, FindsObviousBoundariesOnWholeTenths) {
  struct Case {
    const char* name;
    std::vector<double> ps;
    double depth;
    std::string text;
  };
  const Case cases[] = {
      {"three layers", profile({{120, 12}, {50, 28}, {120, 20}}), 6.0, "3,1.2,4,6"},
      {"stiff over soft over stiff, thin middle", profile({{300, 15}, {60, 5}, {280, 20}}), 4.0,
       "3,1.5,2,4"},
      {"one layer", profile({{150, 40}}), 4.0, "1,4"},
      // Readings end at the last whole tenth above the bottom.
      {"depth between tenths", profile({{80, 10}, {400, 13}}), 2.35, "2,1,2.35"},
      {"too short to divide", profile({{100, 3}, {500, 4}}), 0.7, "1,0.7"},
      {"nothing read", std::vector<double>(30, 0), 3.0, "1,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(suggestLayering(c.ps, c.depth).text, c.text);
  }
  const SuggestedLayering s = suggestLayering(profile({{120, 12}, {50, 28}, {120, 20}}), 6.0);
  EXPECT_THAT(s.bottoms, ElementsAre(1.2, 4.0, 6.0));
}

TEST(Suggest, ASingleSpikeIsNoLayer) {
  // A gravel grain: one reading five times the soil around it, in the middle
  // of a layer, next to a boundary and at either end of the hole.
  for (int at : {0, 7, 19, 20, 25, 39}) {
    SCOPED_TRACE(at);
    std::vector<double> ps = profile({{100, 20}, {300, 20}});
    ps[at] *= 5;
    const auto cuts = Suggest_Boundaries(ps);
    ASSERT_EQ(cuts.size(), 1u);
    // Beside the boundary the grain may lie in either layer.
    if (at == 19 || at == 20)
      EXPECT_NEAR(cuts[0], 20, 1);
    else
      EXPECT_EQ(cuts[0], 20);
  }
  // Left in, the spike of the middle of the upper layer makes layers of its own.
  std::vector<double> ps = profile({{100, 20}, {300, 20}});
  ps[7] *= 5;
  Segmentation kept;
  kept.removeSpikes = false;
  EXPECT_NE(Suggest_Boundaries(ps, kept), std::vector<int>{20});
}

TEST(Suggest, MissingReadingsMakeNoBoundaries) {
  std::vector<double> ps = profile({{100, 20}, {300, 20}});
  for (int k : {3, 4, 5, 30}) ps[k] = 0;
  ps[31] = -5;
  ps[10] = std::numeric_limits<double>::infinity();
  ps[11] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THAT(Suggest_Boundaries(ps), ElementsAre(20));
  // A hole deeper than its readings: the zeros below them are no layer.
  std::vector<double> short_ = profile({{100, 25}});
  short_.resize(40, 0);
  EXPECT_THAT(Suggest_Boundaries(short_), IsEmpty());
  // Zeros at the top take the first reading.
  std::vector<double> top = profile({{100, 25}});
  top[0] = top[1] = 0;
  EXPECT_THAT(Suggest_Boundaries(top), IsEmpty());
}

TEST(Suggest, BoundariesKeepTheMinimumThickness) {
  // A 0.2 m lens is thinner than a layer may be.
  const std::vector<double> ps = profile({{100, 20}, {400, 2}, {100, 20}});
  for (int t : Suggest_Boundaries(ps)) {
    EXPECT_GE(t, kMinLayerTenths);
    EXPECT_LE(t, static_cast<int>(ps.size()) - kMinLayerTenths);
  }
  const auto cuts = Suggest_Boundaries(profile({{100, 10}, {400, 5}, {100, 10}, {400, 10}}));
  EXPECT_THAT(cuts, ElementsAre(10, 15, 25));
}

// Profiles as they come from the field, with the boundaries an engineer draws.
TEST(Suggest, ReadsRampsLensesSoftTopsAndInterbedsAsAnEngineerDoes) {
  // Soft clay (0.5 MPa) runs up to sand (8 MPa) over 0.6 m.
  std::vector<double> ramp = profile({{50, 30}});
  for (int i = 1; i <= 6; ++i) ramp.push_back(std::round(50 * std::pow(16.0, i / 7.0)));
  for (double p : profile({{800, 30}})) ramp.push_back(p);
  // Soft clay with a 0.5 m and a 0.4 m lens of weak contrast.
  const std::vector<double> lenses =
      profile({{60, 20}, {100, 5}, {60, 20}, {40, 4}, {60, 20}, {300, 20}});
  // A top metre of 0.01 to 0.03 MPa over clay.
  std::vector<double> top{1, 2, 1, 2, 1, 3, 2, 1, 2, 1};
  for (double p : profile({{80, 30}})) top.push_back(p);
  // Clay, then 3 m of sand (10 MPa) with clay interbeds of 0.3 and 0.2 m, then clay.
  const std::vector<double> interbeds =
      profile({{80, 20}, {1000, 12}, {50, 3}, {1000, 8}, {50, 2}, {1000, 5}, {80, 20}});
  struct Case {
    const char* name;
    std::vector<double> ps;
    std::vector<int> boundaries;
    std::vector<bool> interbedded;
  };
  const Case cases[] = {
      {"one boundary in the ramp", ramp, {33}, {false, false}},
      {"lenses stay in the clay", lenses, {69}, {false, false}},
      {"the soft top is one layer", top, {10}, {false, false}},
      {"interbeds flagged, not split", interbeds, {20, 50}, {false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cuts = Suggest_Boundaries(c.ps);
    ASSERT_EQ(cuts.size(), c.boundaries.size()) << ::testing::PrintToString(cuts);
    for (std::size_t i = 0; i < cuts.size(); ++i) EXPECT_NEAR(cuts[i], c.boundaries[i], 2);
    const SuggestedLayering s = suggestLayering(c.ps, static_cast<double>(c.ps.size()) / 10);
    EXPECT_EQ(s.interbedded, c.interbedded);
  }
}

TEST(Suggest, FindsTheLayersOfSyntheticHoles) {
  // Seeds apart from the benchmark's and from those it was tuned on.
  BoundaryScore score;
  for (std::uint32_t seed = 20001; seed <= 20400; ++seed) {
    const SyntheticHole h = Synthetic_Hole(seed);
    score.add(Suggest_Boundaries(h.ps), h.boundaries, 2);
  }
  EXPECT_GE(score.f1(), 0.85);
  EXPECT_GT(score.exactShare(), 0.5);
  EXPECT_LT(score.meanError(), 0.05);
}

// Layers of the given Ps and thickness (tenths) with lognormal noise of
// lag-one correlation phi and spread 0.12, drawn from the seed.
std::vector<double> noisyHole(std::uint32_t seed, double phi,
                              std::initializer_list<std::pair<double, int>> layers) {
  std::mt19937 rng(seed);
  auto u = [&rng] { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; };
  auto normal = [&u] { return std::sqrt(-2 * std::log(u())) * std::cos(6.283185307179586 * u()); };
  constexpr double kSpread = 0.12;
  std::vector<double> ps;
  double e = kSpread * normal();
  for (const auto& [level, tenths] : layers)
    for (int i = 0; i < tenths; ++i) {
      if (!ps.empty()) e = phi * e + std::sqrt(1 - phi * phi) * kSpread * normal();
      ps.push_back(std::round(level * std::exp(e)));
    }
  return ps;
}

TEST(Suggest, AWeakLayerStandsOutOfReadingsThatWanderLittle) {
  // Readings whose noise hardly carries from one tenth to the next (lag-one
  // correlation 0.3): a 2 m layer only 1.5 times as hard as the soil around
  // it is its own layer in most holes; the penalty of a typical correlation
  // of 0.7 would take these wobbles for slow wander and miss it in many.
  constexpr int kHoles = 40;
  int found = 0;
  for (std::uint32_t seed = 1; seed <= kHoles; ++seed) {
    const std::vector<int> cuts =
        Suggest_Boundaries(noisyHole(seed, 0.3, {{100, 20}, {150, 20}, {100, 20}}));
    found += cuts.size() == 2 && std::abs(cuts[0] - 20) <= 2 && std::abs(cuts[1] - 40) <= 2;
  }
  EXPECT_GE(found, 30) << "of " << kHoles;
}

TEST(Synthetic, HolesFollowTheirSeedAndTheRanges) {
  EXPECT_EQ(Synthetic_Hole(7).ps, Synthetic_Hole(7).ps);
  EXPECT_NE(Synthetic_Hole(7).ps, Synthetic_Hole(8).ps);
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const SyntheticHole h = Synthetic_Hole(seed);
    const int n = static_cast<int>(h.ps.size());
    ASSERT_EQ(n, RoundEven(10 * h.depth));
    ASSERT_LE(n, kMaxTenths);
    ASSERT_LE(h.boundaries.size(), 7u);
    int top = 0;
    for (int b : h.boundaries) {
      ASSERT_GE(b - top, 4);
      ASSERT_LE(b - top, 50);
      top = b;
    }
    ASSERT_GE(n - top, 4);
    ASSERT_LE(n - top, 50);
  }
}

TEST(Synthetic, ScoreMatchesOneToOneWithinTheTolerance) {
  BoundaryScore s;
  // 10 and 12 both lie near 11, only one may claim it; 30 finds nothing.
  s.add(std::vector<int>{10, 12, 30}, std::vector<int>{11, 20}, 2);
  EXPECT_EQ(s.matched, 1);
  EXPECT_DOUBLE_EQ(s.precision(), 1.0 / 3);
  EXPECT_DOUBLE_EQ(s.recall(), 0.5);
  EXPECT_DOUBLE_EQ(s.f1(), 0.4);
  EXPECT_DOUBLE_EQ(s.meanError(), 0.1);
  EXPECT_EQ(s.exactCount, 0);
  s.add(std::vector<int>{}, std::vector<int>{}, 2);
  EXPECT_EQ(s.exactCount, 1);
  EXPECT_DOUBLE_EQ(s.exactShare(), 0.5);
}

class Statistics : public CptFixture {};

TEST_F(Statistics, OfEachLayerOverTheTenthsItsMeanUses) {
  start();
  // Probe factor 1 and no correction: PsSeries are the readings.
  open(put("S.DAT", {"A,B,C", "S1,L,D,E,1.0,1", "0,0", "100,120,140,160,50,50,50,50,50,50"}));
  // The third layer lies below the readings.
  calculate("3,0.4,1,1.2");
  const auto st = Layer_Statistics(w->state());
  ASSERT_EQ(st.size(), 3u);

  // 1.0, 1.2, 1.4, 1.6 MPa: mean 1.3, squares about it 0.2, sd sqrt(0.2 / 3).
  EXPECT_EQ(st[0].count, 4);
  EXPECT_NEAR(st[0].mean, 1.3, 1e-12);
  EXPECT_NEAR(st[0].sd, 0.2581988897, 1e-9);
  ASSERT_TRUE(st[0].cv.has_value());
  EXPECT_NEAR(*st[0].cv, 0.2581988897 / 1.3, 1e-9);
  EXPECT_DOUBLE_EQ(st[0].min, 1.0);
  EXPECT_DOUBLE_EQ(st[0].max, 1.6);
  EXPECT_EQ(w->state().LayerPs[1], Value(13.0));  // the layer mean of the same tenths

  EXPECT_EQ(st[1].count, 6);
  EXPECT_DOUBLE_EQ(st[1].mean, 0.5);
  EXPECT_DOUBLE_EQ(st[1].sd, 0);
  EXPECT_DOUBLE_EQ(*st[1].cv, 0);

  EXPECT_EQ(st[2].count, 2);
  EXPECT_DOUBLE_EQ(st[2].mean, 0);
  EXPECT_FALSE(st[2].cv.has_value());  // no variation coefficient of a zero mean

  // One reading has no spread; no layering has no statistics.
  calculate("2,0.1,1");
  EXPECT_EQ(Layer_Statistics(w->state())[0].count, 1);
  EXPECT_DOUBLE_EQ(Layer_Statistics(w->state())[0].sd, 0);
  calculate("0,");
  EXPECT_THAT(Layer_Statistics(w->state()), IsEmpty());
}

TEST_F(Statistics, AnInterbeddedLayerIsFlaggedInTheTable) {
  start();
  // 4 MPa sand holding 0.3 m of 0.2 MPa clay, over 0.6 MPa clay.
  std::vector<std::string> lines{"A,B,C", "S1,L,D,E,3.0,1", "0,0,0,0"};
  int read = 0;  // ten readings a line
  for (const auto& [ps, count] : {std::pair{400, 8}, {20, 3}, {400, 9}, {60, 10}})
    for (int i = 0; i < count; ++i, ++read) {
      if (read % 10 == 0) lines.emplace_back();
      lines.back() += (read % 10 ? "," : "") + std::to_string(ps);
    }
  open(put("S.DAT", lines));
  calculate("2,2,3");
  const TextTable t = layerStatisticsTable(w->state());
  ASSERT_EQ(t.header.size(), 9u);
  EXPECT_EQ(t.header.back(), "备注");
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].back(), "夹层？");
  EXPECT_EQ(t.rows[1].back(), "");
  // The clay a layer of its own: no interbed, and the table keeps its eight columns.
  calculate("4,0.8,1.1,2,3");
  EXPECT_EQ(layerStatisticsTable(w->state()).header.size(), 8u);
}

}  // namespace
}  // namespace kv::cpt::testing
