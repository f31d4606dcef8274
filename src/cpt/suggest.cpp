// Suggested boundaries: optimal partitioning of log Ps into segments of
// constant mean, after the missing readings are filled in and single spikes
// are taken out.
//
// Neighbouring CPT readings are strongly correlated (the cone senses a bulb of
// soil larger than a tenth of a metre), so a cost that treats them as
// independent sees a "change" in every slow wander of the curve. The cost of a
// segment is therefore its sum of squares over the long-run variance of the
// noise, sigma^2 (1 + phi) / (1 - phi) for lag-one correlation phi. sigma is
// estimated robustly for each hole. phi taken from the raw readings, broken by
// steps, is too unsteady; it is taken instead from the residuals of a first cut
// at a typical phi, in the thick layers only and away from their boundaries,
// shrunk towards a prior and bounded, and the hole is cut again with it.
//
// The cut is then read as an engineer reads it: a thin layer on a ramp between
// two soils goes into the neighbour it is nearer, a thin lens of weak contrast
// goes, and a boundary left with too little on either side of it goes too.
#include "cpt/suggest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "cpt/layer_tenths.h"
#include "textio/value.h"

namespace kv::cpt {

namespace {

// Correlation beyond this would make any step noise.
constexpr double kMaxCorrelation = 0.95;
// No noise estimate below this (log Ps): a flat run of equal readings would
// otherwise make every small step a layer.
constexpr double kMinNoise = 0.02;

// log Ps with the missing readings (0 or below, or no number) filled in: linearly between the
// nearest readings on either side, at the ends the nearest one. Empty when nothing was read.
// Readings at or below the floor are the floor.
std::vector<double> logProfile(std::span<const double> ps) {
  const int n = static_cast<int>(ps.size());
  std::vector<double> x(n);
  int last = -1;  // the last reading seen
  for (int i = 0; i < n; ++i) {
    if (!(ps[i] > 0) || !std::isfinite(ps[i])) continue;
    x[i] = std::log(std::max(ps[i], kPsFloor));
    const int from = last < 0 ? 0 : last + 1;
    for (int k = from; k < i; ++k)
      x[k] = last < 0 ? x[i] : x[last] + (x[i] - x[last]) * (k - last) / (i - last);
    last = i;
  }
  if (last < 0) return {};
  for (int k = last + 1; k < n; ++k) x[k] = x[last];
  return x;
}

// A reading far above (or below) both of its neighbours is replaced by their
// mean. At the ends the two readings inward stand in for the neighbours.
void removeSpikes(std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  if (n < 3) return;
  const double jump = std::log(kSpikeRatio);
  auto spike = [&](double v, double a, double b) {
    return (v - a > jump && v - b > jump) || (a - v > jump && b - v > jump);
  };
  std::vector<double> y = x;
  for (int i = 1; i + 1 < n; ++i)
    if (spike(x[i], x[i - 1], x[i + 1])) y[i] = (x[i - 1] + x[i + 1]) / 2;
  if (spike(x[0], x[1], x[2])) y[0] = x[1];
  if (spike(x[n - 1], x[n - 2], x[n - 3])) y[n - 1] = x[n - 2];
  // An interbed: two or three readings far off the soil above and below them,
  // which agree, are bridged like a spike (the layer is flagged, not divided).
  const double far = std::log(kInterbedRatio);
  for (int len = 2; len <= kInterbedTenths; ++len)
    for (int i = 1; i + len < n; ++i) {
      const double a = y[i - 1], b = y[i + len];
      if (std::fabs(a - b) > jump) continue;
      bool off = true;
      for (int k = i; k < i + len && off; ++k)
        off = (y[k] - a > far && y[k] - b > far) || (a - y[k] > far && b - y[k] > far);
      if (!off) continue;
      for (int k = i; k < i + len; ++k) y[k] = a + (b - a) * (k - i + 1) / (len + 1);
    }
  x = std::move(y);
}

// Variance from the median absolute deviation: steps and leftover spikes
// touch only a few differences and do not move it.
double robustVariance(std::vector<double> d) {
  if (d.empty()) return 0;
  auto median = [](std::vector<double>& v) {
    const auto mid = v.begin() + v.size() / 2;
    std::nth_element(v.begin(), mid, v.end());
    double m = *mid;
    if (v.size() % 2 == 0) m = (m + *std::max_element(v.begin(), mid)) / 2;
    return m;
  };
  const double centre = median(d);
  for (double& v : d) v = std::fabs(v - centre);
  const double mad = 1.4826 * median(d);
  return mad * mad;
}

// sigma^2 (1 + phi) / (1 - phi), sigma^2 from the first differences, whose
// variance is 2 sigma^2 (1 - phi) for lag-one correlated noise.
double longRunVariance(const std::vector<double>& x, double phi) {
  std::vector<double> d;
  for (std::size_t i = 1; i < x.size(); ++i) d.push_back(x[i] - x[i - 1]);
  const double sigma2 = robustVariance(std::move(d)) / (2 * (1 - phi));
  return std::max(sigma2 * (1 + phi) / (1 - phi), kMinNoise * kMinNoise);
}

// Prefix sums of a profile, for the sum of squares of any of its runs.
class RunCost {
 public:
  explicit RunCost(const std::vector<double>& x)
      : sum_(x.size() + 1, 0), squares_(x.size() + 1, 0) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      sum_[i + 1] = sum_[i] + x[i];
      squares_[i + 1] = squares_[i] + x[i] * x[i];
    }
  }
  // Sum of squares about the mean of readings s..t-1.
  double operator()(int s, int t) const {
    const double a = sum_[t] - sum_[s];
    return squares_[t] - squares_[s] - a * a / (t - s);
  }
  double mean(int s, int t) const { return (sum_[t] - sum_[s]) / (t - s); }

 private:
  std::vector<double> sum_, squares_;
};

// Optimal partitioning into layers of m or more readings: the cuts (first
// readings of the layers below the top one), ascending.
std::vector<int> partition(const RunCost& cost, int n, int m, double scale, double penalty) {
  // best[t]: least cost of readings 0..t-1 cut into layers of m or more;
  // from[t]: where its last layer begins.
  const double none = std::numeric_limits<double>::infinity();
  std::vector<double> best(n + 1, none);
  std::vector<int> from(n + 1, 0);
  best[0] = 0;
  for (int t = m; t <= n; ++t) {
    best[t] = scale * cost(0, t);
    for (int s = m; s <= t - m; ++s) {
      const double c = best[s] + scale * cost(s, t) + penalty;
      if (c < best[t]) {
        best[t] = c;
        from[t] = s;
      }
    }
  }
  std::vector<int> cuts;
  for (int t = from[n]; t > 0; t = from[t]) cuts.push_back(t);
  std::reverse(cuts.begin(), cuts.end());
  return cuts;
}

// Lag-one correlation of the readings about the means of their layers, from
// the layers of kCorrelationReadings or more, less the kCorrelationEdge
// readings next to each boundary (a transition there reads as correlation);
// none when no layer is that thick. In a thinner layer the mean takes most of
// the correlation away, more than any correction gives back.
std::optional<double> residualCorrelation(const std::vector<double>& x, const RunCost& cost,
                                          const std::vector<int>& cuts) {
  double lagged = 0, squares = 0;
  const int n = static_cast<int>(x.size());
  int used = 0, layers = 0;
  for (std::size_t j = 0; j <= cuts.size(); ++j) {
    const int s = j ? cuts[j - 1] + kCorrelationEdge : 0;
    const int t = j < cuts.size() ? cuts[j] - kCorrelationEdge : n;
    if (t - s < kCorrelationReadings) continue;
    const double mean = cost.mean(s, t);
    ++layers;
    used += t - s;
    for (int i = s; i < t; ++i) {
      squares += (x[i] - mean) * (x[i] - mean);
      if (i > s) lagged += (x[i] - mean) * (x[i - 1] - mean);
    }
  }
  if (!(squares > 0)) return std::nullopt;
  // Each layer's own mean takes some correlation away: about (1 + 4 phi) / n
  // for a layer of n readings.
  const double r = lagged / squares, layerReadings = double(used) / double(layers);
  return r + (1 + 4 * r) / layerReadings;
}

// One ramp or weak lens of the cut taken out, or a boundary that no longer
// pays its penalty; false when there is none.
bool simplifyOnce(std::vector<int>& cuts, const std::vector<double>& x, const RunCost& cost,
                  double scale, double penalty) {
  const int n = static_cast<int>(x.size());
  std::vector<int> edge{0};
  edge.insert(edge.end(), cuts.begin(), cuts.end());
  edge.push_back(n);
  const int layers = static_cast<int>(edge.size()) - 1;
  auto mean = [&](int j) { return cost.mean(edge[j], edge[j + 1]); };
  for (int j = 1; j + 1 < layers; ++j) {
    const int s = edge[j], t = edge[j + 1], thick = t - s;
    const double above = mean(j - 1), own = mean(j), below = mean(j + 1);
    const bool between = (above < own && own < below) || (below < own && own < above);
    if (between && thick < kRampTenths) {
      // The rise of a straight line fitted to the layer's readings.
      double sxy = 0, sxx = 0;
      for (int i = s; i < t; ++i) {
        const double u = i - (s + t - 1) / 2.0;
        sxy += u * (x[i] - own);
        sxx += u * u;
      }
      const double rise = sxx > 0 ? sxy / sxx * thick : 0;
      if (rise * (below - above) > 0 && std::fabs(rise) >= 0.3 * std::fabs(below - above)) {
        // Into the nearer neighbour: the boundary between them goes.
        const bool up = std::fabs(own - above) <= std::fabs(own - below);
        cuts.erase(cuts.begin() + (up ? j - 1 : j));
        return true;
      }
    }
    if (!between && thick < kLensTenths) {
      const double weak = std::log(kLensContrast);
      const bool weakAbove = std::fabs(own - above) < weak,
                 weakBelow = std::fabs(own - below) < weak;
      if (weakAbove || weakBelow) {
        if (weakBelow) cuts.erase(cuts.begin() + j);
        if (weakAbove) cuts.erase(cuts.begin() + (j - 1));
        return true;
      }
    }
  }
  // The boundary whose removal costs least, if it costs less than its penalty.
  int worst = -1;
  double least = penalty;
  for (int j = 1; j < layers; ++j) {
    const double gain = scale * (cost(edge[j - 1], edge[j + 1]) - cost(edge[j - 1], edge[j]) -
                                 cost(edge[j], edge[j + 1]));
    if (gain < least) least = gain, worst = j - 1;
  }
  if (worst < 0) return false;
  cuts.erase(cuts.begin() + worst);
  return true;
}

}  // namespace

Segmentation segmentationFor(Detail detail) {
  Segmentation how;
  if (detail == Detail::Coarse) {
    how.minLayerTenths = 6;
    how.sensitivity = 1.2;
  } else if (detail == Detail::Fine) {
    how.minLayerTenths = 3;
    how.sensitivity = 0.35;
  }
  return how;
}

const char* detailName(Detail detail) {
  switch (detail) {
    case Detail::Coarse:
      return "粗";
    case Detail::Fine:
      return "细";
    case Detail::Normal:
      break;
  }
  return "中";
}

std::vector<int> Suggest_Boundaries(std::span<const double> ps, const Segmentation& how) {
  std::vector<double> x = logProfile(ps);
  const int n = static_cast<int>(x.size());
  const int m = std::max(1, how.minLayerTenths);
  if (n < 2 * m) return {};
  if (how.removeSpikes) removeSpikes(x);
  const RunCost cost(x);
  // Two parameters per boundary (its place and the new mean): a BIC-type
  // penalty of 2 log n on the correlation-scaled cost.
  const double penalty = how.sensitivity * 2 * std::log(static_cast<double>(n));
  auto scaleFor = [&](double phi) {
    return 1 / longRunVariance(x, std::clamp(phi, 0.0, kMaxCorrelation));
  };
  double phi = how.correlation.value_or(kReadingCorrelation);
  std::vector<int> cuts = partition(cost, n, m, scaleFor(phi), penalty);
  if (!how.correlation) {
    // Shrunk towards the prior: one hole's estimate alone is too unsteady.
    // A hole without a layer thick enough to tell counts as typical.
    const double own = residualCorrelation(x, cost, cuts).value_or(kReadingCorrelation);
    phi = std::clamp((1 - kOwnCorrelationWeight) * kCorrelationPrior + kOwnCorrelationWeight * own,
                     kMinCorrelation, kMaxEstimatedCorrelation);
    cuts = partition(cost, n, m, scaleFor(phi), penalty);
  }
  if (how.removeSpikes)
    while (simplifyOnce(cuts, x, cost, scaleFor(phi), penalty)) {
    }
  return cuts;
}

std::string Layering_Text(const std::vector<double>& bottoms) {
  std::string text = std::to_string(bottoms.size());
  for (double h : bottoms) text += "," + plainText(h);
  return text;
}

bool looksInterbedded(std::span<const double> ps) {
  // Asked for every layer of every hole a site reads: the buffers are kept.
  static thread_local std::vector<double> v, sorted;
  v.clear();
  for (double p : ps)
    if (p > 0 && std::isfinite(p)) v.push_back(std::max(p, kPsFloor));
  const int n = static_cast<int>(v.size());
  // The readings at either end may be the transition to the next layer.
  if (n > 4 * kInterbedTenths) {
    double total = 0, squares = 0;
    const int inner = n - 2 * kInterbedTenths;
    for (int i = kInterbedTenths; i < n - kInterbedTenths; ++i) total += v[i];
    const double mean = total / inner;
    for (int i = kInterbedTenths; i < n - kInterbedTenths; ++i)
      squares += (v[i] - mean) * (v[i] - mean);
    if (std::sqrt(squares / (inner - 1)) >= kInterbedCv * mean) return true;
  }
  if (n < 2) return false;
  // A run of two or three readings, inside the layer, far off its median.
  sorted.assign(v.begin(), v.end());
  std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
  const double median = sorted[static_cast<std::size_t>(n / 2)];
  auto side = [&](double p) {
    return p >= kInterbedRatio * median ? 1 : p * kInterbedRatio <= median ? -1 : 0;
  };
  for (int i = 1; i < n; ++i) {
    int len = 0;
    while (i + len < n && side(v[i + len]) != 0 && side(v[i + len]) == side(v[i])) ++len;
    if (len >= 2 && len <= kInterbedTenths && i + len < n && side(v[i - 1]) != side(v[i]))
      return true;
    i += len;
  }
  return false;
}

SuggestedLayering suggestLayering(std::span<const double> ps, double depth, Detail detail) {
  SuggestedLayering out;
  const std::size_t used =
      std::min(ps.size(), static_cast<std::size_t>(holeTenths(depth, kAnyTenths, kTenthSlack)));
  int top = 0;
  const auto layerPs = ps.first(used);
  for (int t : Suggest_Boundaries(layerPs, segmentationFor(detail))) {
    out.bottoms.push_back(t / 10.0);
    out.interbedded.push_back(looksInterbedded(layerPs.subspan(top, t - top)));
    top = t;
  }
  out.bottoms.push_back(depth);
  out.interbedded.push_back(looksInterbedded(layerPs.subspan(static_cast<std::size_t>(top))));
  out.text = Layering_Text(out.bottoms);
  return out;
}

SuggestedLayering suggestLayering(const CptState& s, Detail detail) {
  const double depth = s.HoleDepth.num();
  std::vector<double> ps;
  const int n = holeTenths(depth, kMaxTenths, kTenthSlack);
  for (int k = 1; k <= n; ++k) ps.push_back(s.PsSeries[k].num());
  return suggestLayering(ps, depth, detail);
}

std::vector<LayerStatistics> Layer_Statistics(const CptState& s) {
  std::vector<LayerStatistics> out;
  const int layers = wholeLayerCount(s.LayerCount);
  for (int i = 1; i <= layers; ++i) {
    std::vector<double> readings, v;  // 0.01 MPa, MPa
    layerTenths(s, i).forEach([&](int k) {
      if (k >= 0 && k <= kMaxTenths) readings.push_back(s.PsSeries[k].num());
    });
    for (double p : readings) v.push_back(p / 100);
    LayerStatistics st;
    st.count = static_cast<int>(v.size());
    if (!v.empty()) {
      double total = 0;
      for (double p : v) total += p;
      st.mean = total / st.count;
      double squares = 0;
      for (double p : v) squares += (p - st.mean) * (p - st.mean);
      st.sd = st.count > 1 ? std::sqrt(squares / (st.count - 1)) : 0;
      if (st.mean != 0) st.cv = st.sd / st.mean;
      st.min = *std::min_element(v.begin(), v.end());
      st.max = *std::max_element(v.begin(), v.end());
      st.interbedded = looksInterbedded(readings);
    }
    out.push_back(st);
  }
  return out;
}

}  // namespace kv::cpt
