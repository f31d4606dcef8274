// Suggested boundaries: optimal partitioning of log Ps into segments of
// constant mean, after the missing readings are filled in and single spikes
// are taken out.
//
// Neighbouring CPT readings are strongly correlated (the cone senses a bulb of
// soil larger than a tenth of a metre), so a cost that treats them as
// independent sees a "change" in every slow wander of the curve. The cost of a
// segment is therefore its sum of squares over the long-run variance of the
// noise, sigma^2 (1 + phi) / (1 - phi) for lag-one correlation phi. sigma is
// estimated robustly for each hole; phi is a fixed, typical value, since the
// 40 to 140 readings of a hole, broken by steps, give too unsteady an estimate
// of it (on the synthetic holes an estimated phi lost a fifth of the F1).
#include "cpt/suggest.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
std::vector<double> logProfile(std::span<const double> ps) {
  const int n = static_cast<int>(ps.size());
  std::vector<double> x(n);
  int last = -1;  // the last reading seen
  for (int i = 0; i < n; ++i) {
    if (!(ps[i] > 0) || !std::isfinite(ps[i])) continue;
    x[i] = std::log(ps[i]);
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

}  // namespace

std::vector<int> Suggest_Boundaries(std::span<const double> ps, const Segmentation& how) {
  std::vector<double> x = logProfile(ps);
  const int n = static_cast<int>(x.size());
  const int m = std::max(1, how.minLayerTenths);
  if (n < 2 * m) return {};
  if (how.removeSpikes) removeSpikes(x);
  const double phi = std::clamp(how.correlation, 0.0, kMaxCorrelation);
  const double scale = 1 / longRunVariance(x, phi);
  // Two parameters per boundary (its place and the new mean): a BIC-type
  // penalty of 2 log n on the correlation-scaled cost.
  const double penalty = how.sensitivity * 2 * std::log(static_cast<double>(n));

  std::vector<double> sum(n + 1, 0), squares(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    sum[i + 1] = sum[i] + x[i];
    squares[i + 1] = squares[i] + x[i] * x[i];
  }
  // Scaled sum of squares about the mean of readings s..t-1.
  auto cost = [&](int s, int t) {
    const double a = sum[t] - sum[s];
    return scale * (squares[t] - squares[s] - a * a / (t - s));
  };

  // best[t]: least cost of readings 0..t-1 cut into layers of m or more;
  // from[t]: where its last layer begins.
  const double none = std::numeric_limits<double>::infinity();
  std::vector<double> best(n + 1, none);
  std::vector<int> from(n + 1, 0);
  best[0] = 0;
  for (int t = m; t <= n; ++t) {
    best[t] = cost(0, t);
    for (int s = m; s <= t - m; ++s) {
      const double c = best[s] + cost(s, t) + penalty;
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

int holeTenths(double depth) {
  // Only whole tenths above the hole bottom carry readings.
  return depth > 0 ? static_cast<int>(std::floor(10 * depth + 1e-9)) : 0;
}

std::string Layering_Text(const std::vector<double>& bottoms) {
  std::string text = std::to_string(bottoms.size());
  for (double h : bottoms) text += "," + plainText(h);
  return text;
}

SuggestedLayering suggestLayering(std::span<const double> ps, double depth) {
  SuggestedLayering out;
  const std::size_t used =
      std::min(ps.size(), static_cast<std::size_t>(std::max(holeTenths(depth), 0)));
  for (int t : Suggest_Boundaries(ps.first(used))) out.bottoms.push_back(t / 10.0);
  out.bottoms.push_back(depth);
  out.text = Layering_Text(out.bottoms);
  return out;
}

SuggestedLayering suggestLayering(const CptState& s) {
  const double depth = s.HoleDepth.num();
  std::vector<double> ps;
  for (int k = 1; k <= kMaxTenths && k <= 10 * depth + 1e-9; ++k) ps.push_back(s.PsSeries[k].num());
  return suggestLayering(ps, depth);
}

std::vector<LayerStatistics> Layer_Statistics(const CptState& s) {
  std::vector<LayerStatistics> out;
  const int layers = wholeLayerCount(s.LayerCount);
  for (int i = 1; i <= layers; ++i) {
    std::vector<double> v;
    layerTenths(s, i).forEach([&](int k) {
      if (k >= 0 && k <= kMaxTenths) v.push_back(s.PsSeries[k].num() / 100);
    });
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
    }
    out.push_back(st);
  }
  return out;
}

}  // namespace kv::cpt
