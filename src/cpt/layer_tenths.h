// The tenths of a metre a hole's readings and its layers reach: how far the
// readings of a hole go, and the tenths whose readings make up a layer.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "cpt/state.h"

namespace kv::cpt {

// A depth this short of a whole tenth, a rounding error (6.09999999999 m),
// reaches it where a rule passes it as the slack below.
inline constexpr double kTenthSlack = 1e-9;
// No limit but what an int holds.
inline constexpr int kAnyTenths = std::numeric_limits<int>::max();

// The whole tenths of a metre down to `depth`, the ones that carry readings:
// Int(10 x depth + slack), none for a depth of 0 or less (or no number), at
// most `limit`. The curve of the chart and the sheet stops at Int(10 x depth)
// within the readings the state holds, as it always has; the suggestion and
// the preview's picks count a depth a rounding error short of a tenth as
// reaching it (6.09999999999 m: 61 tenths for them, 60 for the curve and for
// the layer mean).
inline int holeTenths(double depth, int limit, double slack) {
  const double t = std::floor(10 * depth + slack);
  return t > 0 ? static_cast<int>(std::min(t, static_cast<double>(limit))) : 0;
}

// The tenths of a metre whose readings make up a layer: from 10 x its top + 1
// to 10 x its bottom. The layer mean and the layer statistics read the same
// ones; the mean divides by 10 x the thickness, so a layer's ends stay as
// they are, whole or not.
struct Tenths {
  double first, last;
  double count() const { return last - first + 1; }
  // Calls f with each PsSeries index in turn (k rounded, halves to even; on
  // whole tenths k is already whole).
  template <class F>
  void forEach(F f) const {
    // Whole tenths, the usual case, count the same in int.
    if (first == std::floor(first) && first >= -1e9 && last >= -1e9 && last <= 1e9) {
      // k <= last for a whole k is k <= floor(last).
      const int end = static_cast<int>(std::floor(last));
      for (int k = static_cast<int>(first); k <= end; ++k) f(k);
      return;
    }
    for (double k = first; k <= last; k += 1) f(static_cast<int>(RoundEven(k)));
  }
};

inline Tenths layerTenths(const CptState& s, int i) {
  return {10 * s.LayerDepth[i - 1].num() + 1, 10 * s.LayerDepth[i].num()};
}

// LayerCount as a whole number of layers the state can hold: the one rule
// for the layer means, the chart, the sheet and the settlement. Limited
// before the rounding, which has no result for huge values.
inline int wholeLayerCount(const Value& v) {
  return static_cast<int>(RoundEven(std::clamp(v.num(), 0.0, static_cast<double>(kMaxLayers))));
}

}  // namespace kv::cpt
