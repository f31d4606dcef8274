#include "cpt/layering.h"

#include <cmath>

#include "cpt/layer_tenths.h"

namespace kv::cpt {

namespace {

// A layer count the state can hold: a whole number from 0 to 40.
bool validCount(double n) {
  return n >= 0 && n <= kMaxLayers && n == std::floor(n);
}

// The layer's readings added in turn. A text's number takes a call, across
// which the sum would have to leave its register for every reading; numbers
// alone are added without it.
double layerSum(const CptState& s, const Tenths& t) {
  bool numbers = true;
  t.forEach([&](int k) { numbers &= s.PsSeries[k].isNumber(); });
  double sum = 0;
  if (numbers)
    t.forEach([&](int k) {
      const Value& v = s.PsSeries[k];
      sum += v.isNumber() ? v.num() : 0;
    });
  else
    t.forEach([&](int k) { sum += s.PsSeries[k].num(); });
  return sum;
}

}  // namespace

LayeringCheck setLayering(CptState& s, std::string_view given) {
  const std::string defaulted = given.empty() ? "1," + signedForm(s.HoleDepth) : std::string();
  const std::string_view text = given.empty() ? std::string_view(defaulted) : given;
  LayeringCheck c;
  LayeringFields fields(text);
  s.LayerCount.setNumber(fields.count());
  const double count = s.LayerCount.num();
  if (!validCount(count)) {
    // More than 40 layers do not fit the state.
    s.LayerCount = Value(0);
    c.fault = "层数应为0～40的整数.....";
    c.title = "分层数据输入错误";
    return c;
  }
  int k = 0;
  s.LayerDepth[0].setNumber(0);
  double previous = 0;
  while (k <= count && !fields.empty()) {
    ++k;
    const double d = fields.nextDepth();
    // The one field after the last depth is only checked for order when
    // the state has no room for it.
    if (k <= kMaxLayers) s.LayerDepth[k].setNumber(d);
    if (d < previous) {
      if (k > count)
        c.extraOutOfOrder = true;
      else
        c.fault = kLayerOrderFault;
      --k;
      break;
    }
    previous = d;
  }
  if (k < count) {
    if (c.fault.empty()) {
      c.fault = "数据不够....";
      c.title = "分层数据输入错误";
    }
    return c;
  }
  // Depths past 14.0 m run beyond PsSeries; a layer of no thickness (also
  // two depths too close to tell apart in tenths) has no mean.
  const int n = static_cast<int>(count);
  for (int i = 1; i <= n; ++i) {
    const char* fault = nullptr;
    if (s.LayerDepth[i].num() > kMaxTenths / 10.0)
      fault = "分层深度超过14.0米.....";
    else if (layerTenths(s, i).count() <= 0)
      fault = "H(K)=H(K-1),层厚为零.....";
    if (fault) {
      s.LayerCount = Value(0);
      c.fault = fault;
      c.title = "分层深度输入错误";
      return c;
    }
  }
  c.accepted = true;
  return c;
}

void clearLayering(CptState& s) {
  s.LayerCount = Value(0);
  for (int k = 1; k <= kMaxLayers; ++k) s.LayerDepth[k] = Value(0);
}

void layerMeans(CptState& s) {
  const int n = wholeLayerCount(s.LayerCount);
  for (int i = 1; i <= n; ++i) {
    const Tenths t = layerTenths(s, i);
    s.LayerPs[i].setNumber(Int(layerSum(s, t) / (10 * t.count()) + 0.5));
  }
}

}  // namespace kv::cpt
