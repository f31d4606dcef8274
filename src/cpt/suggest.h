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
// allows for (a cone reading feels the soil of some tenths around it): the
// first cut's value, and the bounds of the one each hole's residuals give.
constexpr double kReadingCorrelation = 0.7;
constexpr double kMinCorrelation = 0.5, kMaxEstimatedCorrelation = 0.85;
// The hole's own correlation is read in its layers of this many readings or
// more, the readings this near a boundary left out, and weighs this much
// against the prior (one hole's estimate strays by about 0.2; the four
// values chosen on the benchmark's tuning holes, see bench/README.md).
constexpr int kCorrelationReadings = 20, kCorrelationEdge = 2;
constexpr double kOwnCorrelationWeight = 0.3, kCorrelationPrior = 0.62;
// Readings at or below this Ps (0.01 MPa) are one value in the cost: in log
// scale a step of 0.01 MPa near zero would be a factor of 2.
constexpr double kPsFloor = 5;
// A layer thinner than this (tenths) whose mean lies between its neighbours'
// and whose readings run from one towards the other is a ramp, no layer.
constexpr int kRampTenths = 8;
// A layer thinner than this (tenths) above and below which the soil is
// either harder or softer is a lens; it stays a layer only against a
// neighbour whose Ps differs from its own by this factor or more.
constexpr int kLensTenths = 6;
constexpr double kLensContrast = 2.0;
// A layer is flagged as interbedded when its readings vary this much
// (coefficient of variation), or when a run of at most kInterbedTenths
// readings lies this factor away from the readings of the layer around it.
constexpr double kInterbedCv = 0.4;
constexpr int kInterbedTenths = 3;
constexpr double kInterbedRatio = 3.0;
// A single reading this many times above (or below) both neighbours, which
// agree with each other, is a spike (a gravel grain), not a layer.
constexpr double kSpikeRatio = 1.6;

// How the profile is cut; the defaults are the suggestion's own settings
// (others serve the benchmark's comparisons).
struct Segmentation {
  int minLayerTenths = kMinLayerTenths;
  double sensitivity = kBoundarySensitivity;
  // None: estimated for each hole from the residuals of a first cut.
  std::optional<double> correlation;
  // False: the plain cut of the readings as they are, spikes and interbeds
  // left in, no ramp and lens rules.
  bool removeSpikes = true;
};

// How finely the suggestion divides a hole: 粗, 中, 细.
enum class Detail { Coarse, Normal, Fine };
// The detail's penalty and minimum thickness; Normal is the default cut.
Segmentation segmentationFor(Detail detail);
// "粗", "中", "细".
const char* detailName(Detail detail);

// Change points of a Ps profile: ps[k - 1] is the Ps of tenth k (k = 1..N);
// readings of 0 or below count as missing. Gives the tenths t (each the last
// tenth of the layer above the boundary), ascending, each at least
// minLayerTenths from the top, the bottom and the next one.
std::vector<int> Suggest_Boundaries(std::span<const double> ps, const Segmentation& how = {});

struct SuggestedLayering {
  std::vector<double> bottoms;    // H(1..JJ) in metres; the last is the hole depth
  std::string text;               // "JJ,H1,...,HJJ" as the layering input box takes it
  std::vector<bool> interbedded;  // for each layer: it looks interbedded (see below)
};

// Whether the readings of one layer, top down (0.01 MPa; 0 or below missing), look interbedded:
// strongly varying, or holding a short run of readings far off the rest. Such a layer is flagged,
// not divided.
bool looksInterbedded(std::span<const double> ps);

// The layering text "JJ,H1,...,HJJ" of the layers' bottoms in metres.
std::string Layering_Text(const std::vector<double>& bottoms);

// The layering of a hole of `depth` metres whose tenths 1..N read `ps`.
SuggestedLayering suggestLayering(std::span<const double> ps, double depth,
                                  Detail detail = Detail::Normal);
// The same for the hole in the state: PsSeries over its depth.
SuggestedLayering suggestLayering(const CptState& s, Detail detail = Detail::Normal);

// The readings of one layer, over the tenths its mean LayerPs averages; Ps in MPa.
struct LayerStatistics {
  int count = 0;
  double mean = 0;
  double sd = 0;             // sample standard deviation (n - 1); 0 for one reading
  std::optional<double> cv;  // sd / mean; none when the mean is 0
  double min = 0, max = 0;
  bool interbedded = false;  // looksInterbedded of the readings
};

// One entry for each layer 1..LayerCount of the state's layering.
std::vector<LayerStatistics> Layer_Statistics(const CptState& s);

}  // namespace kv::cpt
