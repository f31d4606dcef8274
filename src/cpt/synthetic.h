// Synthetic soundings with known layer boundaries, for measuring how well the
// suggested boundaries find them. Every hole comes from its seed alone
// (std::mt19937's sequence is fixed by the standard; the distributions are
// our own), so the figures are the same on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv::cpt {

struct SyntheticHole {
  double depth = 0;             // metres, on a whole tenth
  std::vector<double> ps;       // tenths 1..N, 0.01 MPa; 0 is a missing reading
  std::vector<int> boundaries;  // last tenth of each layer but the bottom one
};

// 1 to 8 layers of 0.4 to 5 m (down to at most 14 m), neighbouring layers
// differing by a factor 1.3 to 4 in Ps; lognormal noise with lag-one
// correlation 0.5 to 0.85; soft transitions over two to four readings at
// most boundaries; single gravel spikes (2 % of readings, 2 to 4 times the
// soil around); now and then a missing reading.
SyntheticHole Synthetic_Hole(std::uint32_t seed);

// Boundaries found against boundaries known, matched one to one within a
// tolerance (in tenths), nearest first; summed over holes.
struct BoundaryScore {
  int holes = 0, exactCount = 0;
  int found = 0, truth = 0, matched = 0;
  double errorSum = 0;  // metres, over the matched pairs

  void add(std::span<const int> foundTenths, std::span<const int> trueTenths, int tolerance);
  double precision() const { return found ? double(matched) / found : 1; }
  double recall() const { return truth ? double(matched) / truth : 1; }
  double f1() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
  }
  double meanError() const { return matched ? errorSum / matched : 0; }
  double exactShare() const { return holes ? double(exactCount) / holes : 0; }
};

}  // namespace kv::cpt
