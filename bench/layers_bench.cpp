// How well the suggested boundaries find the layers of synthetic soundings,
// beside a plain binary segmentation with a fixed threshold, on the same holes.
//
//   korvane_bench_layers [first-seed] [holes]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

#include "cpt/suggest.h"
#include "cpt/synthetic.h"

namespace {

using kv::cpt::BoundaryScore;

// The baseline: split log Ps where the split lowers the sum of squares most,
// and go on splitting each part while the best split lowers it by more than
// a fixed amount. No spike removal, no noise model.
// The threshold (in (log Ps)^2) is the best of 0.5, 0.75, 1, 1.5, 2 and 3 on
// the holes of seeds 5001 to 6000, where the suggestion was tuned too.
constexpr double kBaselineThreshold = 0.75;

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
  std::vector<double> x;
  for (double p : ps) x.push_back(std::log(std::max(p, 1.0)));
  std::vector<int> cuts;
  binarySplit(x, 0, static_cast<int>(x.size()), cuts);
  return cuts;
}

void report(const char* name, const BoundaryScore& s) {
  std::printf("%-34s %9.3f %6.3f %6.3f %9.3f %11.3f\n", name, s.precision(), s.recall(), s.f1(),
              s.meanError(), s.exactShare());
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const int holes = argc > 2 ? std::atoi(argv[2]) : 2000;
  constexpr int kTolerance = 2;  // +-0.2 m
  kv::cpt::Segmentation spiky;
  spiky.removeSpikes = false;
  // A textbook BIC: readings taken as independent, penalty 2 log n.
  kv::cpt::Segmentation independent;
  independent.correlation = 0;
  independent.sensitivity = 1;
  BoundaryScore ours, withSpikes, bic, base;
  for (int i = 0; i < holes; ++i) {
    const auto h = kv::cpt::Synthetic_Hole(first + static_cast<unsigned>(i));
    ours.add(kv::cpt::Suggest_Boundaries(h.ps), h.boundaries, kTolerance);
    withSpikes.add(kv::cpt::Suggest_Boundaries(h.ps, spiky), h.boundaries, kTolerance);
    bic.add(kv::cpt::Suggest_Boundaries(h.ps, independent), h.boundaries, kTolerance);
    base.add(baseline(h.ps), h.boundaries, kTolerance);
  }
  std::printf("%d synthetic holes from seed %u, %d boundaries, tolerance +-0.2 m\n\n", holes, first,
              ours.truth);
  std::printf("%-34s %9s %6s %6s %9s %11s\n", "method", "precision", "recall", "F1", "error(m)",
              "exact count");
  report("suggested (optimal partitioning)", ours);
  report("  the same, spikes left in", withSpikes);
  report("  textbook BIC, independent", bic);
  report("baseline (binary segmentation)", base);
  return 0;
}
