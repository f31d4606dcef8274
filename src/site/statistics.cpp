#include "site/statistics.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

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

namespace {

// A table entry as its text reads: a single modulus 0.35, not 0.3499999940.
double asShown(const Value& v) {
  if (!v.isSingle()) return v.num();
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.num())).ptr;
  double d = 0;
  std::from_chars(buf, end, d);
  return d;
}

}  // namespace

std::vector<LayerStatistics> siteStatistics(const Site& site) {
  // The codes in the order of their first appearance (codesInUse's order),
  // found in the same pass that takes the values.
  std::vector<LayerStatistics> out;
  std::unordered_map<std::string, std::size_t> index;
  auto indexOf = [&](const std::string& code) {
    const auto [it, fresh] = index.try_emplace(code, out.size());
    if (fresh) out.emplace_back().code = code;
    return it->second;
  };
  // The table entries recur (a row of basic.dat per tenth of Ps): each read
  // as shown once.
  std::array<std::unordered_map<std::uint64_t, double>, 2> shown;  // by isSingle
  auto entryOf = [&](const Value& v) {
    const auto [it, fresh] = shown[v.isSingle()].try_emplace(std::bit_cast<std::uint64_t>(v.num()));
    if (fresh) it->second = asShown(v);
    return it->second;
  };
  // Per hole, the thickness of each code (a stratum split into two layers of
  // one hole is one thickness there) and its first layer.
  std::vector<double> thickness;
  std::vector<std::size_t> first;
  for (std::size_t h = 0; h < site.holes.size(); ++h) {
    const std::vector<SiteLayer>& layers = site.holes[h].layers;
    std::fill(first.begin(), first.end(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const SiteLayer& l = layers[i];
      if (l.code.empty()) continue;
      const std::size_t c = indexOf(l.code);
      if (c == first.size()) {
        first.push_back(layers.size());
        thickness.push_back(0);
      }
      if (l.excluded) continue;
      auto& samples = out[c].samples;
      if (first[c] == layers.size()) {
        first[c] = i;
        thickness[c] = 0;
      }
      thickness[c] += l.bottom - l.top;
      const auto at = [&](double value) {
        return Sample{static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(i), value};
      };
      samples[static_cast<std::size_t>(Quantity::Ps)].push_back(at(l.ps));
      if (!l.bearing.isEmpty())
        samples[static_cast<std::size_t>(Quantity::Bearing)].push_back(
            at(entryOf(l.bearing.value())));
      if (!l.modulus.isEmpty())
        samples[static_cast<std::size_t>(Quantity::Modulus)].push_back(
            at(entryOf(l.modulus.value())));
    }
    for (std::size_t c = 0; c < out.size(); ++c)
      if (first[c] != layers.size())
        out[c].samples[static_cast<std::size_t>(Quantity::Thickness)].push_back(
            {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(first[c]), thickness[c]});
  }
  for (LayerStatistics& ls : out)
    for (std::size_t q = 0; q < kQuantities; ++q) {
      std::vector<double> v;
      v.reserve(ls.samples[q].size());
      for (const Sample& s : ls.samples[q]) v.push_back(s.value);
      ls.of[q] = statistic(v, unfavourableSide(static_cast<Quantity>(q)));
    }
  return out;
}

}  // namespace kv::site
