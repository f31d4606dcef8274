// The tenths of a metre whose readings make up a layer: from 10 x its top + 1
// to 10 x its bottom. The layer mean and the layer statistics read the same ones.
#pragma once

#include <algorithm>
#include <cmath>

#include "cpt/state.h"

namespace kv::cpt {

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
