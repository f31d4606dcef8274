// How well the suggested boundaries find the layers of synthetic soundings,
// beside a plain binary segmentation and a tuned PELT, on the same holes of two
// generators: the project's own and an independent one written here, whose
// per-hole reading correlation is drawn from 0.3 to 0.9.
//
//   korvane_bench_layers [first-seed] [holes]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "cpt/suggest.h"
#include "cpt/synthetic.h"

namespace {

using kv::cpt::BoundaryScore;
using kv::cpt::SyntheticHole;

// The baseline: split log Ps where the split lowers the sum of squares most,
// and go on splitting each part while the best split lowers it by more than
// a fixed amount. No spike removal, no noise model.
// The threshold (in (log Ps)^2) is the best of 0.5, 0.75, 1, 1.5, 2 and 3 on
// the holes of seeds 5001 to 6000, where the suggestion was tuned too.
constexpr double kBaselineThreshold = 0.75;

std::vector<double> logPs(std::span<const double> ps) {
  std::vector<double> x;
  for (double p : ps) x.push_back(std::log(std::max(p, 1.0)));
  return x;
}

void binarySplit(const std::vector<double>& x, int s, int t, std::vector<int>& cuts) {
  const int m = kv::cpt::kMinLayerTenths;
  if (t - s < 2 * m) return;
  auto sse = [&](int a, int b) {
    double sum = 0, sq = 0;
    for (int i = a; i < b; ++i) sum += x[i], sq += x[i] * x[i];
    return sq - sum * sum / (b - a);
  };
  const double whole = sse(s, t);
  double bestGain = 0;
  int best = -1;
  for (int c = s + m; c <= t - m; ++c) {
    const double gain = whole - sse(s, c) - sse(c, t);
    if (gain > bestGain) bestGain = gain, best = c;
  }
  if (best < 0 || bestGain <= kBaselineThreshold) return;
  binarySplit(x, s, best, cuts);
  cuts.push_back(best);
  binarySplit(x, best, t, cuts);
}

std::vector<int> baseline(std::span<const double> ps) {
  const std::vector<double> x = logPs(ps);
  std::vector<int> cuts;
  binarySplit(x, 0, static_cast<int>(x.size()), cuts);
  return cuts;
}

// PELT (pruned exact linear time) on log Ps: Gaussian change in mean, the
// noise variance from the median absolute first difference, penalty
// beta log n, segments of the minimum thickness or more.
std::vector<int> pelt(std::span<const double> ps, double beta) {
  const std::vector<double> x = logPs(ps);
  const int n = static_cast<int>(x.size());
  const int m = kv::cpt::kMinLayerTenths;
  if (n < 2 * m) return {};
  std::vector<double> d;
  for (int i = 1; i < n; ++i) d.push_back(std::fabs(x[i] - x[i - 1]));
  std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
  const double sd = std::max(1.4826 * d[d.size() / 2] / std::sqrt(2.0), 0.01);
  std::vector<double> sum(n + 1, 0), sq(n + 1, 0);
  for (int i = 0; i < n; ++i) sum[i + 1] = sum[i] + x[i], sq[i + 1] = sq[i] + x[i] * x[i];
  auto cost = [&](int s, int t) {
    const double a = sum[t] - sum[s];
    return (sq[t] - sq[s] - a * a / (t - s)) / (sd * sd);
  };
  const double penalty = beta * std::log(static_cast<double>(n));
  std::vector<double> f(n + 1, INFINITY);
  std::vector<int> from(n + 1, 0), candidates;
  f[0] = -penalty;
  for (int t = m; t <= n; ++t) {
    if (t - m == 0 || t - m >= m) candidates.push_back(t - m);
    for (int s : candidates) {
      const double c = f[s] + cost(s, t) + penalty;
      if (c < f[t]) f[t] = c, from[t] = s;
    }
    // A start that cannot beat the best now never will (no extra constant).
    std::erase_if(candidates, [&](int s) { return f[s] + cost(s, t) > f[t]; });
  }
  std::vector<int> cuts;
  for (int t = from[n]; t > 0; t = from[t]) cuts.push_back(t);
  std::reverse(cuts.begin(), cuts.end());
  return cuts;
}

// The independent generator: its own random engine and distributions.
// 1 to 7 layers, thickness log-uniform 0.4 to 4 m; Ps steps of a factor 1.4 to
// 5 between layers; linear transitions over 0 to 4 readings; AR(1) noise in
// log Ps with correlation 0.3 to 0.9 and spread 0.06 to 0.18; 1.5 % spikes.
SyntheticHole independentHole(unsigned seed) {
  std::minstd_rand rng(seed * 2654435761u + 12345u);
  auto u = [&] {
    return (static_cast<double>(rng() - rng.min()) + 0.5) / (rng.max() - rng.min() + 1.0);
  };
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * u(); };
  auto normal = [&] {
    return std::sqrt(-2 * std::log(u())) * std::cos(2 * std::numbers::pi * u());
  };
  SyntheticHole h;
  const int layers = 1 + static_cast<int>(u() * 7);
  std::vector<int> thickness;
  int n = 0;
  for (int j = 0; j < layers && n + 4 <= 140; ++j) {
    const int t = std::min(
        140 - n, static_cast<int>(std::lround(std::exp(uniform(std::log(4.0), std::log(40.0))))));
    if (t < 4) break;
    thickness.push_back(t);
    n += t;
  }
  std::vector<double> level{uniform(std::log(30.0), std::log(2000.0))};
  for (std::size_t j = 1; j < thickness.size(); ++j) {
    double step = uniform(std::log(1.4), std::log(5.0)) * (u() < 0.5 ? -1 : 1);
    if (level.back() + step < std::log(20.0) || level.back() + step > std::log(3000.0))
      step = -step;
    level.push_back(level.back() + step);
  }
  std::vector<double> mean;
  for (std::size_t j = 0; j < thickness.size(); ++j)
    mean.insert(mean.end(), thickness[j], level[j]);
  int t = 0;
  for (std::size_t j = 0; j + 1 < thickness.size(); ++j) {
    t += thickness[j];
    h.boundaries.push_back(t);
    const int width = static_cast<int>(u() * 5);  // readings of the transition
    for (int k = 0; k < width; ++k) {
      const int at = t - width / 2 + k;
      if (at > 0 && at < n) mean[at] = level[j] + (level[j + 1] - level[j]) * (k + 0.5) / width;
    }
  }
  const double phi = uniform(0.3, 0.9), sigma = uniform(0.06, 0.18);
  double e = sigma * normal();
  for (int i = 0; i < n; ++i) {
    if (i > 0) e = phi * e + std::sqrt(1 - phi * phi) * sigma * normal();
    double ps = std::exp(mean[i] + e);
    if (u() < 0.015) ps *= uniform(2, 4);
    h.ps.push_back(std::max(1.0, std::round(ps)));
  }
  h.depth = n / 10.0;
  return h;
}

void report(const char* name, const BoundaryScore& s) {
  std::printf("%-34s %9.3f %6.3f %6.3f %9.3f %11.3f\n", name, s.precision(), s.recall(), s.f1(),
              s.meanError(), s.exactShare());
}

constexpr int kTolerance = 2;  // +-0.2 m

// PELT's beta with the best F1 on the tuning holes (seeds 5001 to 6000).
double tunedBeta(const std::function<SyntheticHole(unsigned)>& generator) {
  double best = 0, bestF1 = -1;
  for (double beta : {2.0, 4.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0, 96.0}) {
    BoundaryScore s;
    for (unsigned seed = 5001; seed <= 6000; ++seed) {
      const SyntheticHole h = generator(seed);
      s.add(pelt(h.ps, beta), h.boundaries, kTolerance);
    }
    if (s.f1() > bestF1) bestF1 = s.f1(), best = beta;
  }
  return best;
}

void run(const char* title, const std::function<SyntheticHole(unsigned)>& generator, unsigned first,
         int holes) {
  kv::cpt::Segmentation spiky;
  spiky.removeSpikes = false;
  // A textbook BIC: readings taken as independent, penalty 2 log n.
  kv::cpt::Segmentation independent;
  independent.correlation = 0;
  independent.sensitivity = 1;
  kv::cpt::Segmentation fixed;
  fixed.correlation = kv::cpt::kReadingCorrelation;
  const double beta = tunedBeta(generator);
  BoundaryScore ours, withFixed, withSpikes, bic, base, tuned;
  for (int i = 0; i < holes; ++i) {
    const SyntheticHole h = generator(first + static_cast<unsigned>(i));
    ours.add(kv::cpt::Suggest_Boundaries(h.ps), h.boundaries, kTolerance);
    withFixed.add(kv::cpt::Suggest_Boundaries(h.ps, fixed), h.boundaries, kTolerance);
    withSpikes.add(kv::cpt::Suggest_Boundaries(h.ps, spiky), h.boundaries, kTolerance);
    bic.add(kv::cpt::Suggest_Boundaries(h.ps, independent), h.boundaries, kTolerance);
    base.add(baseline(h.ps), h.boundaries, kTolerance);
    tuned.add(pelt(h.ps, beta), h.boundaries, kTolerance);
  }
  std::printf("%s: %d holes from seed %u, %d boundaries, tolerance +-0.2 m\n\n", title, holes,
              first, ours.truth);
  std::printf("%-34s %9s %6s %6s %9s %11s\n", "method", "precision", "recall", "F1", "error(m)",
              "exact count");
  report("suggested (optimal partitioning)", ours);
  report("  the same, fixed correlation 0.7", withFixed);
  report("  plain cut, spikes and rules out", withSpikes);
  report("  textbook BIC, independent", bic);
  report("baseline (binary segmentation)", base);
  char name[64];
  std::snprintf(name, sizeof name, "PELT, tuned beta %.1f", beta);
  report(name, tuned);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const int holes = argc > 2 ? std::atoi(argv[2]) : 2000;
  run(
      "project generator", [](unsigned seed) { return kv::cpt::Synthetic_Hole(seed); }, first,
      holes);
  run("independent generator (correlation 0.3-0.9)", independentHole, first, holes);
  return 0;
}
