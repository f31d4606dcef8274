#include "site/suggest_codes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace kv::site {

namespace {

// A stratum of the column built along the route: its code and where it was
// last met (the neighbour's layers, or an earlier hole's for a stratum the
// neighbour lacks, so that a pinched-out layer is known again further on).
struct Stratum {
  std::string code;
  double top = 0, bottom = 0, ps = 0;
  int seen = 0;  // the hole (counting those with layers) it was last met in
};

constexpr double kNone = -std::numeric_limits<double>::infinity();
// Below this a layer rather starts a stratum of its own than joins one.
constexpr double kMatchBar = 1.3;
// A second layer of the same stratum in one hole costs a little, so that a
// split is taken only where it fits better than a new stratum.
constexpr double kSplitCost = 0.15;
// A stratum the neighbour lacks fits a little less than one it has, so that
// between two alike the neighbour's is taken.
constexpr double kAbsentCost = 0.2;

double positive(double v) {
  return std::max(v, 0.05);
}

// How well a layer fits a stratum: the share of the thinner one that the two
// overlap (depths widened by half a metre, strata drift along a route) and
// how close their Ps are (1 for the same, falling with their ratio).
double fit(const SiteLayer& l, const Stratum& s) {
  const double widen = 0.5;
  const double overlap = std::min(l.bottom, s.bottom + widen) - std::max(l.top, s.top - widen);
  const double thinner = std::min(l.bottom - l.top, s.bottom - s.top + 2 * widen);
  const double depth = thinner > 0 ? std::clamp(overlap / thinner, 0.0, 1.0) : 0;
  const double ratio = std::abs(std::log(positive(l.ps) / positive(s.ps)));
  const double ps = std::exp(-ratio / 0.3);
  return 0.6 * depth + 2.5 * ps - kMatchBar;
}

class Suggestion {
 public:
  Suggestion(Site& site, bool keepTyped) : site_(site), keepTyped_(keepTyped) {
    for (const SiteHole& h : site.holes)
      for (const SiteLayer& l : h.layers)
        if (keep(l)) taken_.insert(wholeCode(l.code));
  }

  void run() {
    for (SiteHole& h : site_.holes) {
      if (h.layers.empty()) continue;
      align(h);
      ++holes_;
      learn(h);
    }
  }

 private:
  bool keep(const SiteLayer& l) const { return keepTyped_ && l.typed && !l.code.empty(); }

  // Dynamic programming over the hole's layers (i) and the column (j), both
  // top down: a layer joins a stratum, or starts a new one; a stratum may be
  // absent; a stratum may take two or more consecutive layers (a split).
  void align(SiteHole& h) {
    std::vector<SiteLayer>& a = h.layers;
    const std::size_t n = a.size(), m = column_.size();
    // f: best score with a[0..i) and column[0..j) used; g: the same with a[i-1]
    // joined to column[j-1].
    std::vector<double> f((n + 1) * (m + 1), kNone), g((n + 1) * (m + 1), kNone);
    std::vector<char> from((n + 1) * (m + 1), 0);   // f's move: 'g', 'a' (new), 'b' (absent)
    std::vector<char> gFrom((n + 1) * (m + 1), 0);  // g's: 'f' (first layer) or 's' (split)
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    f[at(0, 0)] = 0;
    for (std::size_t i = 0; i <= n; ++i)
      for (std::size_t j = 0; j <= m; ++j) {
        if (i > 0 && j > 0) {
          const SiteLayer& l = a[i - 1];
          const Stratum& st = column_[j - 1];
          double score = fit(l, st) - (st.seen == holes_ ? 0 : kAbsentCost);
          if (keep(l)) score = l.code == column_[j - 1].code ? 10 : kNone;
          if (score != kNone) {
            const double first = f[at(i - 1, j - 1)], split = g[at(i - 1, j)] - kSplitCost;
            if (first != kNone || split != kNone) {
              g[at(i, j)] = std::max(first, split) + score;
              gFrom[at(i, j)] = first >= split ? 'f' : 's';
            }
          }
        }
        double best = g[at(i, j)];
        char move = 'g';
        if (i > 0 && f[at(i - 1, j)] != kNone && f[at(i - 1, j)] > best) {
          best = f[at(i - 1, j)];
          move = 'a';
        }
        if (j > 0 && f[at(i, j - 1)] != kNone && f[at(i, j - 1)] > best) {
          best = f[at(i, j - 1)];
          move = 'b';
        }
        if (i == 0 && j == 0) continue;
        f[at(i, j)] = best;
        from[at(i, j)] = move;
      }
    // Back from the end: which stratum each layer joined (m: none).
    std::vector<std::size_t> joined(n, m);
    std::size_t i = n, j = m;
    bool inG = false;
    while (i > 0) {
      if (!inG) {
        const char move = from[at(i, j)];
        if (move == 'a') {
          --i;
        } else if (move == 'b') {
          --j;
        } else {
          inG = true;
        }
        continue;
      }
      joined[i - 1] = j - 1;
      const char gm = gFrom[at(i, j)];
      --i;
      if (gm == 'f') {
        --j;
        inG = false;
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      SiteLayer& l = a[k];
      if (keep(l)) continue;
      l.typed = false;
      if (joined[k] < m) {
        l.code = column_[joined[k]].code;
      } else {
        l.code = std::to_string(freeCode());
      }
    }
  }

  // The hole's strata into the column: where each was met now, and a new
  // one after the stratum above it.
  void learn(const SiteHole& h) {
    std::map<std::string, Stratum> here;
    std::vector<std::string> order;
    for (const SiteLayer& l : h.layers) {
      auto [it, fresh] = here.try_emplace(l.code, Stratum{l.code, l.top, l.bottom, l.ps, holes_});
      if (fresh) {
        order.push_back(l.code);
      } else {
        // A split: one stratum from the top of its first layer to the bottom
        // of its last, its Ps the mean by thickness.
        Stratum& s = it->second;
        const double t0 = s.bottom - s.top, t1 = l.bottom - l.top;
        s.ps = t0 + t1 > 0 ? (s.ps * t0 + l.ps * t1) / (t0 + t1) : l.ps;
        s.bottom = l.bottom;
      }
    }
    std::size_t after = 0;  // insert position in the column
    for (const std::string& code : order) {
      const auto pos = std::find_if(column_.begin(), column_.end(),
                                    [&](const Stratum& s) { return s.code == code; });
      if (pos != column_.end()) {
        *pos = here[code];
        after = static_cast<std::size_t>(pos - column_.begin()) + 1;
      } else {
        column_.insert(column_.begin() + static_cast<std::ptrdiff_t>(after), here[code]);
        ++after;
      }
    }
  }

  // The next whole code no kept code starts with.
  int freeCode() {
    while (taken_.count(nextCode_)) ++nextCode_;
    return nextCode_++;
  }

  Site& site_;
  bool keepTyped_;
  int nextCode_ = 1;
  std::set<int> taken_;
  int holes_ = 0;  // holes with layers aligned so far
  std::vector<Stratum> column_;
};

}  // namespace

int wholeCode(const std::string& code) {
  std::size_t digits = 0;
  while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
  if (digits == 0 || digits > 6) return 0;
  return std::stoi(code.substr(0, digits));
}

void suggestCodes(Site& site, bool keepTyped) {
  Suggestion(site, keepTyped).run();
}

}  // namespace kv::site
