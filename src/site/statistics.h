// Statistics of a site layer's values by GB 50021-2001 (2009) §14.2.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "site/holes.h"

namespace kv::site {

// The side on which a value is unfavourable: Low (a smaller value is worse,
// as for strength: γs takes the minus) or High (a larger value is worse).
enum class Side { Low, High };

// The reason shown where no standard value is given.
inline const char* const kTooFewSamples = "样本数少于6，不给标准值";

struct Statistic {
  int n = 0;
  double min = 0, max = 0, mean = 0;
  double sd = 0;                   // sample standard deviation (n - 1); 0 for n < 2
  double cv = 0;                   // sd / mean; 0 for a mean of 0
  double gammaS = 0;               // 1 ∓ (1.704/√n + 4.678/n²)·cv; 0 for n < 6
  std::optional<double> standard;  // gammaS · mean, for n ≥ 6
  std::string noStandardReason;    // why there is none
  std::vector<int> outliers;       // indexes of the values beyond mean ± 3 sd
};

Statistic statistic(const std::vector<double>& values, Side unfavourable);

// The quantities of a site layer.
enum class Quantity { Thickness, Ps, Bearing, Modulus };
inline constexpr std::size_t kQuantities = 4;
// The column heading of a quantity, with its unit: "层厚(m)".
const char* quantityName(Quantity q);
// The side each quantity is unfavourable on (all Low: thinner, softer,
// weaker are the unfavourable ones).
Side unfavourableSide(Quantity q);

// Where a value of a statistic came from: the hole (index in Site::holes)
// and the layer (index in its layers; for thickness, its first layer of the
// code).
// 16 bytes: a site keeps one per layer and quantity.
struct Sample {
  std::uint32_t hole = 0;
  std::uint32_t layer = 0;
  double value = 0;
};

struct LayerStatistics {
  std::string code;
  std::array<Statistic, kQuantities> of;                 // by Quantity
  std::array<std::vector<Sample>, kQuantities> samples;  // the values taken, in site order
};

// Per code in use (in the order of codesInUse): thickness (per hole, the
// layers of the code added up), Ps, bearing capacity and modulus (per
// layer). Excluded layers and layers without a table entry are left out.
std::vector<LayerStatistics> siteStatistics(const Site& site);

}  // namespace kv::site
