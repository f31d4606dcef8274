#include "site/statistics.h"

#include <algorithm>
#include <cmath>

namespace kv::site {

Statistic statistic(const std::vector<double>& values, Side unfavourable) {
  Statistic st;
  st.n = static_cast<int>(values.size());
  if (st.n < 6) st.noStandardReason = kTooFewSamples;
  if (values.empty()) return st;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  st.min = *lo;
  st.max = *hi;
  double total = 0;
  for (double v : values) total += v;
  const double n = st.n;
  st.mean = total / n;
  double squares = 0;
  for (double v : values) squares += (v - st.mean) * (v - st.mean);
  st.sd = st.n > 1 ? std::sqrt(squares / (n - 1)) : 0;
  st.cv = st.mean != 0 ? st.sd / st.mean : 0;
  // Flagged for the engineer to judge; the statistic still takes them.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::abs(values[i] - st.mean) > 3 * st.sd) st.outliers.push_back(static_cast<int>(i));
  if (st.n < 6) return st;
  const double correction = (1.704 / std::sqrt(n) + 4.678 / (n * n)) * st.cv;
  st.gammaS = unfavourable == Side::Low ? 1 - correction : 1 + correction;
  st.standard = st.gammaS * st.mean;
  return st;
}

const char* quantityName(Quantity q) {
  switch (q) {
    case Quantity::Thickness:
      return "层厚(m)";
    case Quantity::Ps:
      return "比贯入阻力Ps(MPa)";
    case Quantity::Bearing:
      return "基本承载力(MPa)";
    case Quantity::Modulus:
      return "压缩模量(MPa)";
  }
  return "";
}

Side unfavourableSide(Quantity) {
  return Side::Low;
}

std::vector<LayerStatistics> siteStatistics(const Site& site) {
  std::vector<LayerStatistics> out;
  for (const std::string& code : codesInUse(site)) {
    LayerStatistics ls;
    ls.code = code;
    auto take = [&ls](Quantity q, std::size_t hole, std::size_t layer, double v) {
      ls.samples[static_cast<std::size_t>(q)].push_back({hole, layer, v});
    };
    for (std::size_t h = 0; h < site.holes.size(); ++h) {
      const std::vector<SiteLayer>& layers = site.holes[h].layers;
      // A stratum split into two layers of one hole is one thickness there.
      double thickness = 0;
      std::size_t first = layers.size();
      for (std::size_t i = 0; i < layers.size(); ++i) {
        const SiteLayer& l = layers[i];
        if (l.code != code || l.excluded) continue;
        if (first == layers.size()) first = i;
        thickness += l.bottom - l.top;
        take(Quantity::Ps, h, i, l.ps);
        // A single modulus as its text reads (0.35, not 0.3499999940).
        if (!l.bearing.isEmpty()) take(Quantity::Bearing, h, i, Val(generalForm(l.bearing)));
        if (!l.modulus.isEmpty()) take(Quantity::Modulus, h, i, Val(generalForm(l.modulus)));
      }
      if (first != layers.size()) take(Quantity::Thickness, h, first, thickness);
    }
    for (std::size_t q = 0; q < kQuantities; ++q) {
      std::vector<double> v;
      for (const Sample& s : ls.samples[q]) v.push_back(s.value);
      ls.of[q] = statistic(v, unfavourableSide(static_cast<Quantity>(q)));
    }
    out.push_back(std::move(ls));
  }
  return out;
}

}  // namespace kv::site
