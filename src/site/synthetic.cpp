/*
 * Lays five strata out at evenly spaced positions between 0 and 1 along a route, then turns such
 * holes into the text of a result file. One generator feeds the noise in order of hole and
 * stratum, so a skipped stratum, which draws one number and not two, shifts the noise of what
 * follows. Bottoms stay on whole tenths because the file has one reading per tenth.
 */
#include "site/synthetic.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "textio/records.h"
#include "textio/value.h"

namespace kv::site::synthetic {

namespace {

double tenths(double m) {
  return std::round(m * 10) / 10;
}

}  // namespace

std::vector<Hole> site(int holes, unsigned seed, Features f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  // Strata from the top: thickness (m) and Ps (MPa), each far enough from its
  // neighbours' Ps for an engineer to tell them apart.
  const double thickness[] = {1.5, 2.5, 2.0, 3.0, 4.0};
  const double ps[] = {1.2, 3.0, 0.8, 5.0, 2.0};
  std::vector<Hole> out;
  for (int h = 0; h < holes; ++h) {
    Hole hole;
    hole.number = "JT" + std::to_string(h + 1);
    const double along = holes > 1 ? static_cast<double>(h) / (holes - 1) : 0;
    double top = 0;
    for (int s = 0; s < 5; ++s) {
      const int stratum = s + 1;
      double t = thickness[s] * (1 + 0.3 * std::sin(6.28 * along + s) + 0.1 * noise(gen));
      if (f.pinchOut && stratum == 3) {
        // Thins towards the middle third and is absent there.
        const double d = std::abs(along - 0.5);
        // With five holes only the middle one (d = 0) loses the stratum; at d = 0.25 its thickness
        // is multiplied by 0.8.
        if (d < 1.0 / 6) continue;
        t *= std::min(1.0, (d - 1.0 / 6) * 6 + 0.3);
      }
      if (f.missingTop && stratum == 1 && h % 5 == 4) continue;
      t = std::max(0.3, tenths(t));
      const double p = ps[s] * (1 + 0.08 * noise(gen));
      if (f.split && stratum == 2 && h % 4 == 2) {
        // A thickness of at least 0.3 keeps half below t, so both parts have a height.
        const double half = std::max(0.1, tenths(t / 2));
        hole.layers.push_back({tenths(top + half), p * 0.92, stratum});
        hole.layers.push_back({tenths(top + t), p * 1.08, stratum});
      } else {
        hole.layers.push_back({tenths(top + t), p, stratum});
      }
      top = tenths(top + t);
    }
    // The state holds 14 m of readings: the last stratum ends there at most.
    while (!hole.layers.empty() && hole.layers.back().bottom > 14) {
      // Bottoms 13.6 and 15.2 drop the last layer and end at 13.6; 12.9 and 15.2 cut it to 14.
      if (hole.layers.size() > 1 && hole.layers[hole.layers.size() - 2].bottom >= 13.5)
        hole.layers.pop_back();
      else
        hole.layers.back().bottom = 14;
    }
    // At most two strata are skipped and the loop keeps one layer, so back() exists.
    hole.depth = hole.layers.back().bottom;
    out.push_back(std::move(hole));
  }
  return out;
}

std::string resultFileBytes(const std::vector<Hole>& holes, const std::string& title) {
  RecordWriter w;
  w.write({Value(title), Value("甲"), Value("乙")});
  std::string bytes = w.bytes();
  for (const Hole& h : holes) {
    const std::string depth = printedForm(h.depth);
    bytes += h.number + ",K0+" + std::to_string(bytes.size() % 1000) + ",2026-12-31, 100 ," +
             depth + ", 1 \r\n";
    // One correction more than the whole metres: 9.6 m gives 10, 14 m gives 15.
    const int metres = static_cast<int>(std::floor(h.depth + 1));
    for (int i = 1; i <= metres; ++i) bytes += " 0 ,";
    bytes += "\r\n";
    // Readings in 0.01 MPa, tenth by tenth, each its layer's Ps.
    const int total = static_cast<int>(std::lround(h.depth * 10));
    std::size_t layer = 0;
    for (int k = 1; k <= total; ++k) {
      while (layer + 1 < h.layers.size() && k > std::lround(h.layers[layer].bottom * 10)) ++layer;
      bytes += printedForm(std::round(h.layers[layer].ps * 100));
      // 96 readings make nine lines of ten and one of six.
      bytes += k % 10 == 0 || k == total ? "\r\n" : ",";
    }
    bytes += printedForm(static_cast<double>(h.layers.size()));
    for (const Layer& l : h.layers) bytes += "," + printedForm(l.bottom);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace kv::site::synthetic
