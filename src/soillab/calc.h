// The arithmetic of the soil tests, free of the window: container lookup, row
// formulas, the cone limits and the derived indices. The window and the report
// writers both call these, so what is shown and what is written agree.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "soillab/state.h"
#include "textio/value.h"

namespace kv::soil {

// A container number or a value compared "as values": two numbers (an empty
// value counts as 0) by their value, anything else by its text.
bool sameValue(const Value& a, const Value& b);
// True when the value is a number equal to 0 or empty; a non-numeric text is
// not 0.
bool isZero(const Value& v);

// First matching entry of a library among the searched entries, or -1.
int findPycnometer(const SoilRecord& s, const Value& no);
int findRing(const SoilRecord& s, const Value& no);
int findBox(const SoilRecord& s, const Value& no);

// Row formulas; nullopt when the row has no value (container not found, ring
// volume 1, a zero divisor, a mass that is not a number, a result of 0).
std::optional<double> specificGravity(const SoilRecord& s, int k);
std::optional<double> unitWeight(const SoilRecord& s, int k);
std::optional<double> waterContent(const SoilRecord& s, const Value& no, const Value& wet,
                                   const Value& dry);

// The single-precision sum of row values, in row order: each addition in
// double, the sum kept as a single.
float singleSum(const std::vector<double>& values);
// The single quotient of that sum and the count; 0 without rows.
float singleMean(const std::vector<double>& values);

// The rows of the check frame the user confirmed (确认 enabled and ticked):
// the means, the limits and the report take these rows only.
struct ConfirmedRows {
  std::array<bool, 3> bz{}, hd{};
  std::array<bool, 6> hsl{}, syx{};
};
// The values of the confirmed rows first .. first + count - 1 of a test.
std::vector<double> confirmedValues(const Value* values, const bool* confirmed, int first,
                                    int count);

// Rows a test count asks for: the loop 0 to count - 1 with its bound rounded
// half to even, none for a count of 0 or less; nullopt when that is more than
// max rows.
std::optional<int> rowsOf(double count, int max);

// lg x as a double for x > 0, an empty value otherwise.
Value Log_Ten(double x);

// Every intermediate of the cone limits, so that the report can show them.
struct LimitPoints {
  std::array<Value, 3> x{}, y{};  // lg of percent and of mean penetration
  double x0 = 0, y0 = 0;
  bool lineDefined = false;  // y3 != y0
  double X = 0, WL = 0;
  bool hhoDefined = false;  // 0.524 * WL != 7.606
  double hho = 0;
  Value hp;
  double xp = 0, WP = 0;
  bool defined() const { return lineDefined && hhoDefined; }
};
// The cone groups' water content means (fractions): the single quotient of
// the single sum of the confirmed rows 2g and 2g + 1 and their count, 0 when
// neither is confirmed.
std::array<float, 3> coneGroupMeans(const SoilRecord& s, const std::array<bool, 6>& confirmed);
LimitPoints computeLimits(const std::array<float, 3>& groupMean, const SoilRecord& s);

// Derives ResG ... SoilState from the means and limits. Returns false when it
// stopped at the limits (not usable, or a zero divisor on the way).
bool Derive_Indices(SoilRecord& s);
// The first step alone: the results taken over from the means and limits.
void takeMeans(SoilRecord& s);
// The physical indices (dry unit weight ... submerged unit weight); false when
// the inputs are missing and nothing was derived.
bool physicalIndices(SoilRecord& s);
// True when the limits can be used for the consistency indices.
bool limitsUsable(const SoilRecord& s);
// Consistency coefficient and liquidity index; false on WL = WP.
bool consistency(SoilRecord& s);
// Soil name from the plasticity chart of the 100 g cone.
std::string soilClassOf(double wl, double ip);
// 76 g cone values; false when Ip76 is 0 (then ResIL76 stays 0).
bool cone76(SoilRecord& s);
// The state word for a liquidity index of the 76 g cone.
std::string soilStateOf(double il76);

}  // namespace kv::soil
