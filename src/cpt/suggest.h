// Suggested layer boundaries of one hole, found in its Ps profile, and the
// statistics of the readings of each layer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpt/state.h"

namespace kv::cpt {

// The thinnest layer suggested, in tenths of a metre.
constexpr int kMinLayerTenths = 4;
// Scales the penalty of a boundary: larger suggests fewer layers.
constexpr double kBoundarySensitivity = 0.6;
// Lag-one correlation of neighbouring readings (log Ps) that the penalty
// allows for: a cone reading feels the soil of some tenths around it.
constexpr double kReadingCorrelation = 0.7;
// A single reading this many times above (or below) both neighbours, which
// agree with each other, is a spike (a gravel grain), not a layer.
constexpr double kSpikeRatio = 1.6;

// How the profile is cut; the defaults are the suggestion's own settings
// (others serve the benchmark's comparisons).
struct Segmentation {
  int minLayerTenths = kMinLayerTenths;
  double sensitivity = kBoundarySensitivity;
  double correlation = kReadingCorrelation;
  bool removeSpikes = true;
};

// Change points of a Ps profile: ps[k - 1] is the Ps of tenth k (k = 1..N);
// readings of 0 or below count as missing. Gives the tenths t (each the last
// tenth of the layer above the boundary), ascending, each at least
// minLayerTenths from the top, the bottom and the next one.
std::vector<int> Suggest_Boundaries(std::span<const double> ps, const Segmentation& how = {});

struct SuggestedLayering {
  std::vector<double> bottoms;  // H(1..JJ) in metres; the last is the hole depth
  std::string text;             // "JJ,H1,...,HJJ" as the layering input box takes it
};

// The whole tenths of a hole of `depth` metres, the ones that carry readings.
int holeTenths(double depth);
// The layering text "JJ,H1,...,HJJ" of the layers' bottoms in metres.
std::string Layering_Text(const std::vector<double>& bottoms);

// The layering of a hole of `depth` metres whose tenths 1..N read `ps`.
SuggestedLayering suggestLayering(std::span<const double> ps, double depth);
// The same for the hole in the state: PsSeries over its depth.
SuggestedLayering suggestLayering(const CptState& s);

// The readings of one layer, over the tenths its mean LayerPs averages; Ps in MPa.
struct LayerStatistics {
  int count = 0;
  double mean = 0;
  double sd = 0;             // sample standard deviation (n - 1); 0 for one reading
  std::optional<double> cv;  // sd / mean; none when the mean is 0
  double min = 0, max = 0;
};

// One entry for each layer 1..LayerCount of the state's layering.
std::vector<LayerStatistics> Layer_Statistics(const CptState& s);

}  // namespace kv::cpt
