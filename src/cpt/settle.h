// The settlement of a strip foundation on the current hole, layer by layer,
// with the compression moduli of rjbasic.dat.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "cpt/state.h"

namespace kv::cpt {

constexpr int kSettlementRows = 60;  // Ps 0.0 .. 6.0 MPa in tenths

// Row r holds the eight numbers of the line whose Ps is r tenths (columns 1..8).
using SettlementTable = std::array<std::array<double, 9>, kSettlementRows + 1>;

// Reads rjbasic.dat: eight numbers a line, the row being Ps in tenths of a MPa.
// Empty lines are passed over. Throws ReadError naming the line for a line of
// another length, a field that is not a number or a Ps outside 0..6.0.
SettlementTable readSettlementTable(const std::string& path);

// The three inputs as typed: spreading angle in degrees, pressure, width.
struct SettlementInputs {
  std::string angle, pressure, width;
};

// How the window takes part: before each layer, and then for the inputs as
// they stand when that layer is computed (they may be edited meanwhile).
struct SettlementSteps {
  std::function<void()> beforeLayer;
  std::function<SettlementInputs(int layer)> inputs;
};

// The settlement in metres, or why the calculation stopped.
struct SettlementOutcome {
  double metres = 0;
  std::string stopped;  // empty: metres holds the result
};

// Sums the settlement of every layer of s, storing the inputs in Fijc, Pijc
// and Bjc as it goes.
SettlementOutcome settle(CptState& s, const SettlementTable& table, const SettlementSteps& steps);

// The result line: "地基沉降量" with the settlement in centimetres.
std::string settlementCaption(double metres);

}  // namespace kv::cpt
