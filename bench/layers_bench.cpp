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

// A hole with what is known of it beyond its boundaries: the lag-one
// correlation of its readings (NaN where the generator does not tell) and,
// for each boundary, the factor between the Ps of the layers it parts.
struct BenchHole {
  SyntheticHole hole;
  double correlation = NAN;
  std::vector<double> contrast;
};

// The factor at each boundary from the readings: the ratio of the median Ps
// of the true layers on either side.
std::vector<double> readingContrasts(const SyntheticHole& h) {
  std::vector<double> medians;
  int top = 0;
  for (std::size_t j = 0; j <= h.boundaries.size(); ++j) {
    const int bottom = j < h.boundaries.size() ? h.boundaries[j] : static_cast<int>(h.ps.size());
    std::vector<double> v;
    for (int i = top; i < bottom; ++i)
      if (h.ps[i] > 0) v.push_back(h.ps[i]);
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    medians.push_back(v.empty() ? 1 : v[v.size() / 2]);
    top = bottom;
  }
  std::vector<double> out;
  for (std::size_t j = 0; j + 1 < medians.size(); ++j)
    out.push_back(std::max(medians[j], medians[j + 1]) / std::min(medians[j], medians[j + 1]));
  return out;
}

BenchHole projectHole(unsigned seed) {
  BenchHole b{kv::cpt::Synthetic_Hole(seed)};
  b.contrast = readingContrasts(b.hole);
  return b;
}

// The independent generator: its own random engine and distributions.
// 1 to 7 layers, thickness log-uniform 0.4 to 4 m; Ps steps of a factor 1.4 to
// 5 between layers; linear transitions over 0 to 4 readings; AR(1) noise in
// log Ps with correlation 0.3 to 0.9 and spread 0.06 to 0.18; 1.5 % spikes.
BenchHole independentHole(unsigned seed) {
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
  BenchHole b{h, phi};
  for (std::size_t j = 0; j + 1 < level.size(); ++j)
    b.contrast.push_back(std::exp(std::fabs(level[j + 1] - level[j])));
  return b;
}

void report(const char* name, const BoundaryScore& s) {
  std::printf("%-34s %9.3f %6.3f %6.3f %9.3f %11.3f\n", name, s.precision(), s.recall(), s.f1(),
              s.meanError(), s.exactShare());
}

constexpr int kTolerance = 2;  // +-0.2 m
// The sub-cases: holes whose readings are less correlated than this, and
// boundaries between layers less than this factor apart in Ps.
constexpr double kLowCorrelation = 0.55, kWeakContrast = 2.0;

using Generator = std::function<BenchHole(unsigned)>;

// PELT's beta with the best F1 on the tuning holes (seeds 5001 to 6000).
double tunedBeta(const Generator& generator) {
  double best = 0, bestF1 = -1;
  for (double beta : {2.0, 4.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0, 96.0}) {
    BoundaryScore s;
    for (unsigned seed = 5001; seed <= 6000; ++seed) {
      const SyntheticHole h = generator(seed).hole;
      s.add(pelt(h.ps, beta), h.boundaries, kTolerance);
    }
    if (s.f1() > bestF1) bestF1 = s.f1(), best = beta;
  }
  return best;
}

// One method's scores: on every hole, on the holes of low correlation, on
// the holes holding a weak boundary, and on the weak boundaries alone (each
// found when a boundary of the method lies within the tolerance, matched one
// to one among them).
struct Scores {
  BoundaryScore all, lowCorrelation, weakHoles, weakBoundaries;
  void add(const BenchHole& b, std::span<const int> found) {
    const SyntheticHole& h = b.hole;
    all.add(found, h.boundaries, kTolerance);
    if (b.correlation < kLowCorrelation) lowCorrelation.add(found, h.boundaries, kTolerance);
    std::vector<int> weak;
    for (std::size_t j = 0; j < h.boundaries.size(); ++j)
      if (b.contrast[j] < kWeakContrast) weak.push_back(h.boundaries[j]);
    if (weak.empty()) return;
    weakHoles.add(found, h.boundaries, kTolerance);
    weakBoundaries.add(found, weak, kTolerance);
  }
};

void run(const char* title, const Generator& generator, unsigned first, int holes) {
  kv::cpt::Segmentation spiky;
  spiky.removeSpikes = false;
  // A textbook BIC: readings taken as independent, penalty 2 log n.
  kv::cpt::Segmentation independent;
  independent.correlation = 0;
  independent.sensitivity = 1;
  kv::cpt::Segmentation fixed;
  fixed.correlation = kv::cpt::kReadingCorrelation;
  const double beta = tunedBeta(generator);
  char peltName[64];
  std::snprintf(peltName, sizeof peltName, "PELT, tuned beta %.1f", beta);
  using Cut = std::function<std::vector<int>(std::span<const double>)>;
  const struct {
    const char* name;
    Cut cut;
    bool subCases;
  } methods[] = {
      {"suggested (optimal partitioning)",
       [](std::span<const double> ps) { return kv::cpt::Suggest_Boundaries(ps); }, true},
      {"  the same, fixed correlation 0.7",
       [&](std::span<const double> ps) { return kv::cpt::Suggest_Boundaries(ps, fixed); }, true},
      {"  plain cut, spikes and rules out",
       [&](std::span<const double> ps) { return kv::cpt::Suggest_Boundaries(ps, spiky); }, false},
      {"  textbook BIC, independent",
       [&](std::span<const double> ps) { return kv::cpt::Suggest_Boundaries(ps, independent); },
       false},
      {"baseline (binary segmentation)", baseline, false},
      {peltName, [beta](std::span<const double> ps) { return pelt(ps, beta); }, true},
  };
  std::vector<Scores> scores(std::size(methods));
  for (int i = 0; i < holes; ++i) {
    const BenchHole b = generator(first + static_cast<unsigned>(i));
    for (std::size_t k = 0; k < std::size(methods); ++k)
      scores[k].add(b, methods[k].cut(b.hole.ps));
  }
  const Scores& ours = scores.front();
  std::printf("%s: %d holes from seed %u, %d boundaries, tolerance +-0.2 m\n\n", title, holes,
              first, ours.all.truth);
  std::printf("%-34s %9s %6s %6s %9s %11s\n", "method", "precision", "recall", "F1", "error(m)",
              "exact count");
  for (std::size_t k = 0; k < std::size(methods); ++k) report(methods[k].name, scores[k].all);
  std::printf(
      "\nsub-cases: %d holes of correlation < %.2f; %d holes with a boundary of contrast "
      "< %.0fx, %d such boundaries\n",
      ours.lowCorrelation.holes, kLowCorrelation, ours.weakHoles.holes, kWeakContrast,
      ours.weakBoundaries.truth);
  std::printf("%-34s %10s %10s %10s %10s %10s\n", "method", "F1 lowcor", "rec lowcor", "F1 weak",
              "rec weak", "rec wbound");
  for (std::size_t k = 0; k < std::size(methods); ++k) {
    if (!methods[k].subCases) continue;
    const Scores& s = scores[k];
    // A generator that does not tell the correlation has no such holes.
    auto score = [](const BoundaryScore& b, double v) {
      if (b.holes)
        std::printf(" %10.3f", v);
      else
        std::printf(" %10s", "-");
    };
    std::printf("%-34s", methods[k].name);
    score(s.lowCorrelation, s.lowCorrelation.f1());
    score(s.lowCorrelation, s.lowCorrelation.recall());
    score(s.weakHoles, s.weakHoles.f1());
    score(s.weakHoles, s.weakHoles.recall());
    score(s.weakBoundaries, s.weakBoundaries.recall());
    std::printf("\n");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const int holes = argc > 2 ? std::atoi(argv[2]) : 2000;
  run("project generator", projectHole, first, holes);
  run("independent generator (correlation 0.3-0.9)", independentHole, first, holes);
  return 0;
}
