#include "cpt/synthetic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

#include "cpt/state.h"

namespace kv::cpt {

namespace {

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : rng_(seed) {}
  double uniform() { return (static_cast<double>(rng_()) + 0.5) / 4294967296.0; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int whole(int lo, int hi) {  // lo..hi inclusive
    return lo + static_cast<int>(std::floor(uniform() * (hi - lo + 1)));
  }
  bool chance(double p) { return uniform() < p; }
  double normal() {  // Box-Muller
    const double u = uniform(), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }

 private:
  std::mt19937 rng_;
};

}  // namespace

SyntheticHole Synthetic_Hole(std::uint32_t seed) {
  Draw d(seed);
  SyntheticHole h;
  const int layers = d.whole(1, 8);
  constexpr int kMin = 4, kMax = 50;
  std::vector<int> thickness;
  int used = 0;
  for (int j = 0; j < layers; ++j) {
    const int room = kMaxTenths - used - kMin * (layers - 1 - j);
    thickness.push_back(d.whole(kMin, std::min(kMax, room)));
    used += thickness.back();
  }
  const int n = used;
  h.depth = n / 10.0;

  // Log Ps of each layer, between 0.4 and 25 MPa, each far enough from the
  // one above to be a layer an engineer would draw.
  const double lo = std::log(40.0), hi = std::log(2500.0);
  std::vector<double> level{d.uniform(std::log(60.0), std::log(1500.0))};
  for (int j = 1; j < layers; ++j) {
    const double step = d.uniform(std::log(1.3), std::log(4.0));
    double next = level.back() + (d.chance(0.5) ? step : -step);
    if (next > hi || next < lo) next = level.back() - (next - level.back());
    level.push_back(std::clamp(next, lo, hi));
  }

  std::vector<double> mean(n);
  for (int j = 0, t = 0; j < layers; ++j)
    for (int k = 0; k < thickness[j]; ++k) mean[t++] = level[j];
  for (int j = 0, t = 0; j + 1 < layers; ++j) {
    t += thickness[j];
    h.boundaries.push_back(t);
    // A soft transition: the readings 1 or 2 either side of the boundary
    // run from one level to the next.
    if (!d.chance(0.7)) continue;
    const int half = d.whole(1, 2);
    const double a = level[j], b = level[j + 1];
    for (int k = -half + 1; k <= half; ++k) {
      const double f = (k + half - 0.5) / (2.0 * half);
      mean[t + k - 1] = a + (b - a) * f;
    }
  }

  const double phi = d.uniform(0.5, 0.85), sigma = d.uniform(0.08, 0.2);
  double e = sigma * d.normal();
  for (int t = 0; t < n; ++t) {
    if (t > 0) e = phi * e + std::sqrt(1 - phi * phi) * sigma * d.normal();
    double ps = std::exp(mean[t] + e);
    if (d.chance(0.02)) ps *= d.uniform(2, 4);
    if (d.chance(0.005)) ps = 0;
    h.ps.push_back(ps > 0 ? std::max(1.0, std::round(ps)) : 0);
  }
  return h;
}

void BoundaryScore::add(std::span<const int> foundTenths, std::span<const int> trueTenths,
                        int tolerance) {
  ++holes;
  if (foundTenths.size() == trueTenths.size()) ++exactCount;
  found += static_cast<int>(foundTenths.size());
  truth += static_cast<int>(trueTenths.size());
  struct Pair {
    int distance, f, t;
  };
  std::vector<Pair> pairs;
  for (int f = 0; f < static_cast<int>(foundTenths.size()); ++f)
    for (int t = 0; t < static_cast<int>(trueTenths.size()); ++t) {
      const int dist = std::abs(foundTenths[f] - trueTenths[t]);
      if (dist <= tolerance) pairs.push_back({dist, f, t});
    }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<bool> fUsed(foundTenths.size()), tUsed(trueTenths.size());
  for (const Pair& p : pairs) {
    if (fUsed[p.f] || tUsed[p.t]) continue;
    fUsed[p.f] = tUsed[p.t] = true;
    ++matched;
    errorSum += p.distance / 10.0;
  }
}

}  // namespace kv::cpt
