#include "site/suggest_codes.h"

#include <gtest/gtest.h>

#include <map>

#include "site/holes.h"
#include "site_fixture.h"

namespace kv::site {
namespace {

using testing::SiteFolder;

class Suggest : public SiteFolder {
 protected:
  // The site of the synthetic holes, read back from its result file.
  Site read(const std::vector<synthetic::Hole>& holes) {
    return readSite({resultFile("S.RLT", holes)}, program);
  }
};

// The share of hole layers coded right: each true stratum's code is the one
// given most often to its layers, and no two strata share one.
double scoreOf(const Site& site, const std::vector<synthetic::Hole>& truth) {
  std::map<int, std::map<std::string, int>> votes;
  for (std::size_t h = 0; h < truth.size(); ++h)
    for (std::size_t k = 0; k < truth[h].layers.size(); ++k)
      ++votes[truth[h].layers[k].stratum][site.holes[h].layers.at(k).code];
  std::map<int, std::string> codeOf;
  std::map<std::string, int> owners;
  for (const auto& [stratum, v] : votes) {
    const auto best = std::max_element(
        v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    codeOf[stratum] = best->first;
    ++owners[best->first];
  }
  int right = 0, all = 0;
  for (std::size_t h = 0; h < truth.size(); ++h)
    for (std::size_t k = 0; k < truth[h].layers.size(); ++k) {
      const std::string& code = site.holes[h].layers[k].code;
      const std::string& want = codeOf[truth[h].layers[k].stratum];
      right += code == want && owners[want] == 1;
      ++all;
    }
  return static_cast<double>(right) / all;
}

// 95 % of some 300 hole layers: room for the odd hole whose layers an
// engineer would also have to look at twice (a stratum thinned to 0.3 m
// next to its pinching out), none for a fault that recodes a stratum from
// some hole on, or every split or every hole without its top layer, which
// each cost 10 % or more of the layers.
TEST_F(Suggest, KnownStrataAreCodedAcrossTheRoute) {
  const struct {
    const char* name;
    synthetic::Features features;
  } cases[] = {
      {"layer-cake", {}},
      {"pinching out", {.pinchOut = true}},
      {"split in two", {.split = true}},
      {"missing top layer", {.missingTop = true}},
      {"all three", {true, true, true}},
  };
  for (const auto& c : cases)
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
      const std::vector<synthetic::Hole> truth = synthetic::site(60, seed, c.features);
      Site site = read(truth);
      suggestCodes(site, false);
      const double score = scoreOf(site, truth);
      EXPECT_GE(score, 0.95) << c.name << " seed " << seed;
    }
}

TEST_F(Suggest, FirstHoleNumbersItsLayersAndTheNextFollow) {
  using testing::hole;
  Site site = read({hole("A", {{1.0, 1.2}, {3.0, 3.0}, {6.0, 0.8}}),
                    // The top stratum absent; a new hard stratum below.
                    hole("B", {{2.8, 3.1}, {6.2, 0.8}, {8.0, 9.0}}),
                    // The middle stratum split in two.
                    hole("C", {{1.1, 1.2}, {2.0, 2.9}, {3.2, 3.1}, {6.0, 0.8}, {8.0, 9.0}})});
  suggestCodes(site, false);
  auto codes = [&](std::size_t h) {
    std::vector<std::string> out;
    for (const SiteLayer& l : site.holes[h].layers) out.push_back(l.code);
    return out;
  };
  EXPECT_EQ(codes(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(codes(1), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(codes(2), (std::vector<std::string>{"1", "2", "2", "3", "4"}));
}

TEST_F(Suggest, CodesTheEngineerSetAreKeptAndFollowed) {
  using testing::hole;
  Site site = read({hole("A", {{1.0, 1.2}, {3.0, 3.0}}), hole("B", {{1.2, 1.2}, {3.1, 3.0}}),
                    hole("C", {{1.1, 1.2}, {3.0, 3.1}})});
  suggestCodes(site, false);
  SiteLayer& typed = site.holes[1].layers[1];
  typed.code = "2-1";
  typed.typed = true;
  suggestCodes(site, true);
  EXPECT_EQ(site.holes[1].layers[1].code, "2-1");
  EXPECT_EQ(site.holes[2].layers[1].code, "2-1");
  // Whole code 2 is the engineer's now: the first hole's layer takes the next free one.
  EXPECT_EQ(site.holes[0].layers[1].code, "3");
  EXPECT_EQ(site.holes[0].layers[0].code, "1");
  // Asked anew without keeping, the suggestion takes it back.
  suggestCodes(site, false);
  EXPECT_EQ(site.holes[1].layers[1].code, "2");
}

}  // namespace
}  // namespace kv::site
