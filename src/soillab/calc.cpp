/*
 * Works out a soil sample's results from its weighings and cone readings. The per-row functions
 * look up the vessel's library entry and return no value when the entry, a number or a usable
 * quotient is lacking. computeLimits finds the limits from the cone points and returns them
 * without touching the record. Derive_Indices fills the record from its means, each step reading
 * result fields that the earlier ones wrote.
 */
#include "soillab/calc.h"

#include <cmath>

namespace kv::soil {

namespace {

bool numberLike(const Value& v) {
  return v.isEmpty() || v.isNumeric();
}

// A quotient that exists: a non-zero divisor and a finite result.
std::optional<double> quotient(double a, double b) {
  if (b == 0) return std::nullopt;
  const double q = a / b;
  if (!std::isfinite(q)) return std::nullopt;
  return q;
}

// Row values of 0 count as rows without value.
std::optional<double> nonZero(std::optional<double> v) {
  if (v && *v == 0) return std::nullopt;
  return v;
}

}  // namespace

// An empty value is compared as a number; as soon as one side is a non-numeric text, both are
// compared as texts.
bool sameValue(const Value& a, const Value& b) {
  if (numberLike(a) && numberLike(b)) return a.num() == b.num();
  return a.str() == b.str();
}

bool isZero(const Value& v) {
  return numberLike(v) && v.num() == 0;
}

// The first match wins if a number occurs twice in the library; -1 means none.
int findPycnometer(const SoilRecord& s, const Value& no) {
  for (int j = 0; j < kLibSearch; ++j)
    if (sameValue(s.BzpLibNo[j], no)) return j;
  return -1;
}

int findRing(const SoilRecord& s, const Value& no) {
  for (int j = 0; j < kLibSearch; ++j)
    if (sameValue(s.HdLibNo[j], no)) return j;
  return -1;
}

// Boxes are compared as numbers only, so a non-numeric text finds none, unlike pycnometers and
// rings.
int findBox(const SoilRecord& s, const Value& no) {
  if (!numberLike(no)) return -1;
  const double n = no.num();
  for (int j = 0; j < kLhSearch; ++j)
    if (s.LhLibNo[j] == n) return j;
  return -1;
}

std::optional<double> specificGravity(const SoilRecord& s, int k) {
  const int j = findPycnometer(s, s.BzNo[k]);
  if (j < 0) return std::nullopt;
  try {
    // ms is the soil alone; the divisor is the mass of the water it displaces. Masses of 45 and 30
    // give ms = 15; with 130 full and 139.4 with soil the divisor is 5.6 and the result 2.68.
    const double ms = s.BzMass1[k].num() - s.BzpLibEmpty[j].num();
    return nonZero(quotient(ms, ms + s.BzpLibFull[j].num() - s.BzMass2[k].num()));
  } catch (const TypeMismatch&) {
    return std::nullopt;
  }
}

std::optional<double> unitWeight(const SoilRecord& s, int k) {
  const int j = findRing(s, s.HdNo[k]);
  if (j < 0) return std::nullopt;
  try {
    const double volume = s.HdLibVolume[j].num();
    if (volume == 1) return std::nullopt;  // the library marks rings not to use this way
    return nonZero(quotient(s.HdMass[k].num() - s.HdLibMass[j].num(), volume));
  } catch (const TypeMismatch&) {
    return std::nullopt;
  }
}

std::optional<double> waterContent(const SoilRecord& s, const Value& no, const Value& wet,
                                   const Value& dry) {
  const int j = findBox(s, no);
  if (j < 0) return std::nullopt;
  try {
    // Water over dry soil as a ratio, not percent: 50 wet, 45 dry and a box of 20 give 5 / 25 =
    // 0.2.
    return nonZero(quotient(wet.num() - dry.num(), dry.num() - s.LhLibMass[j].num()));
  } catch (const TypeMismatch&) {
    return std::nullopt;
  }
}

float singleSum(const std::vector<double>& values) {
  float sum = 0;
  // Each step adds in double and rounds back to single, so the order of the values can affect the
  // last digits.
  for (double v : values) sum = static_cast<float>(sum + v);
  return sum;
}

float singleMean(const std::vector<double>& values) {
  return values.empty() ? 0.0f : singleSum(values) / static_cast<float>(values.size());
}

std::vector<double> confirmedValues(const Value* values, const bool* confirmed, int first,
                                    int count) {
  std::vector<double> rows;
  for (int k = first; k < first + count; ++k)
    if (confirmed[k]) rows.push_back(values[k].num());
  return rows;
}

// The bound count - 1 is rounded and 1 added again: 3.7 gives 2.7, then 3, so 4 rows. With max = 5
// a count of 5.9 passes the first test but rounds to 6 rows and is refused below.
std::optional<int> rowsOf(double count, int max) {
  const double bound = count - 1;
  if (std::isnan(bound) || bound > max) return std::nullopt;
  if (bound < -1) return 0;  // far below: the rounded bound is below 0 as well
  const long long n = RoundEven(bound) + 1;
  if (n > max) return std::nullopt;
  return n < 0 ? 0 : static_cast<int>(n);
}

Value Log_Ten(double x) {
  if (x > 0) return Value(std::log(x) / std::log(10.0));
  return Value();
}

// Six rows in three pairs: group 1 takes rows 2 and 3. Unconfirmed rows are left out, and a group
// with none confirmed has mean 0.
std::array<float, 3> coneGroupMeans(const SoilRecord& s, const std::array<bool, 6>& confirmed) {
  std::array<float, 3> mean{};
  for (int g = 0; g < 3; ++g)
    mean[static_cast<std::size_t>(g)] =
        singleMean(confirmedValues(s.SyxW.data(), confirmed.data(), 2 * g, 2));
  return mean;
}

LimitPoints computeLimits(const std::array<float, 3>& groupMean, const SoilRecord& s) {
  LimitPoints p;
  for (int g = 0; g < 3; ++g) {
    p.x[g] = Log_Ten(100.0 * static_cast<double>(groupMean[g]));
    double h1 = 0, h2 = 0;
    try {
      h1 = s.ConeH1[g].num();
      h2 = s.ConeH2[g].num();
    } catch (const TypeMismatch&) {
    }
    p.y[g] = Log_Ten(h1 / 2 + h2 / 2);
  }
  const double x1 = p.x[0].num(), x2 = p.x[1].num(), x3 = p.x[2].num();
  const double y1 = p.y[0].num(), y2 = p.y[1].num(), y3 = p.y[2].num();
  // The line runs in logarithms from the midpoint of the first two points to the third, and WL is
  // read where y = 1.3. With (x0, y0) = (1.3, 0.8) and (x3, y3) = (1.5, 1.2), X is 1.55 and WL
  // 35.5; hho is then 3.23, and the same line at its logarithm gives WP = 14.3.
  p.x0 = (x1 + x2) / 2;
  p.y0 = (y1 + y2) / 2;
  p.lineDefined = y3 != p.y0;
  if (!p.lineDefined) return p;
  p.X = (1.3 - p.y0) * (x3 - p.x0) / (y3 - p.y0) + p.x0;
  p.WL = std::pow(10.0, p.X);
  const double d = 0.524 * p.WL - 7.606;
  p.hhoDefined = d != 0 && std::isfinite(p.WL);
  if (!p.hhoDefined) return p;
  p.hho = p.WL / d;
  p.hp = Log_Ten(p.hho);
  p.xp = (p.hp.num() - p.y0) * (x3 - p.x0) / (y3 - p.y0) + p.x0;
  p.WP = std::pow(10.0, p.xp);
  // The values are already stored here, so a caller must go by hhoDefined before using hho or WP.
  if (!std::isfinite(p.WP) || !std::isfinite(p.hho)) p.hhoDefined = false;
  return p;
}

// ResW becomes a percentage, 0.2 turning into 20, which the later formulas expect. ResIP is taken
// last because it needs both limits.
void takeMeans(SoilRecord& s) {
  s.ResG = s.MeanGs;
  s.ResRho = s.MeanRho;
  // A single mean times 100 stays a single.
  if (s.MeanW.isSingle())
    s.ResW = Value::single(100.0f * static_cast<float>(s.MeanW.num()));
  else
    s.ResW = Value(100 * s.MeanW.num());
  s.ResWL = s.LimitWL;
  s.ResWP = Value::single(s.LimitWP);
  s.ResIP = Value(s.ResWL.num() - s.ResWP.num());
}

bool physicalIndices(SoilRecord& s) {
  // Zeroed first, so an early return leaves no indices of an earlier calculation. With rho 2, w 25
  // and g 2.7: Rd = 1.6, E = 0.6875, N = 40.7, Sr = 98.2.
  s.ResRd = s.ResE = s.ResN = s.ResSr = s.ResWm = s.ResRl = Value(0);
  const double rho = s.ResRho.num(), w = s.ResW.num(), g = s.ResG.num();
  if (rho == 0 || w == 0) return false;
  const auto rd = quotient(rho, 1 + w / 100);
  if (!rd) return false;
  s.ResRd = Value(*rd);
  // Without a specific gravity the dry density still stands, and the result is true with the other
  // indices 0.
  if (g == 0) return true;
  const double e = g / *rd - 1;
  const double n = 100 * e / (1 + e);
  s.ResE = Value(e);
  s.ResN = Value(n);
  s.ResSr = Value(quotient(w * g, e).value_or(0));
  s.ResWm = Value(100 * e / g);
  const auto rl = quotient((g - 1) * n, e);
  s.ResRl = Value(rl ? *rl / 100 : 0);
  return true;
}

// A limit of 1 counts as absent, just as 0 does.
bool limitsUsable(const SoilRecord& s) {
  const double wl = s.ResWL.num(), wp = s.ResWP.num();
  return !isZero(s.HasLimits) && wl != 0 && wl != 1 && wp != 0 && wp != 1;
}

bool consistency(SoilRecord& s) {
  const auto wc = quotient(s.ResWL.num() - s.ResW.num(), s.ResWL.num() - s.ResWP.num());
  // Returns before writing, so Wc and IL keep what the caller put there. WL 40, WP 20 and W 25
  // give Wc = 0.75 and IL = 0.25.
  if (!wc) return false;
  s.ResWc = static_cast<float>(*wc);
  s.ResIL = Value::single(1.0f - s.ResWc);
  return true;
}

std::string soilClassOf(double wl, double ip) {
  const bool high = wl >= 50;
  // Clay lies strictly above the line: WL 40 puts it at 14.6, so IP 20 is clay and 14 is silt.
  const bool clay = ip >= 10 && ip > 0.73 * (wl - 20);
  return std::string(high ? "高液限" : "低液限") + (clay ? "粘土" : "粉土") + (clay ? "C" : "M") +
         (high ? "H" : "L");
}

bool cone76(SoilRecord& s) {
  const double wl76 = 6.3 + 0.67 * s.ResWL.num();
  const double ip76 = 0.68 * s.ResIP.num() - 0.44;
  s.ResWL76 = Value(wl76);
  s.ResIP76 = Value(ip76);
  const auto q = quotient(wl76 - s.ResW.num(), ip76);
  // Written even when the quotient fails, then as 0. WL 40, IP 20 and W 25 give 33.1, 13.16 and
  // IL76 = 0.38.
  s.ResIL76 = Value(q ? 1 - *q : 0);
  return q.has_value();
}

// The upper bounds belong to the lower class, so 0.25 is still 硬塑; the tests depend on their
// rising order.
std::string soilStateOf(double il76) {
  if (il76 < 0) return "坚硬";
  if (il76 <= 0.25) return "硬塑";
  if (il76 <= 0.75) return "可塑";
  if (il76 <= 1) return "软塑";
  return "流塑";
}

bool Derive_Indices(SoilRecord& s) {
  takeMeans(s);
  // The result is not used: a missing density does not keep the sample from being classified by
  // its limits.
  physicalIndices(s);
  s.ResWc = 0;
  s.ResIL = Value(0);
  s.SoilClass = Value(std::string());
  s.SoilState.clear();
  if (!limitsUsable(s)) return false;
  // WL = WP leaves Wc and IL out, Ip76 = 0 IL76; either leaves the sample
  // without name and state. The 76 g values do not depend on Wc and IL.
  const bool consistent = consistency(s);
  // Called before the test and not inside it, where a failed consistency() would skip it and leave
  // the 76 g fields unwritten.
  const bool il76 = cone76(s);
  if (!consistent || !il76) return false;
  s.SoilClass = Value(soilClassOf(s.ResWL.num(), s.ResIP.num()));
  s.SoilState = soilStateOf(s.ResIL76.num());
  return true;
}

}  // namespace kv::soil
