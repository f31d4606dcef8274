// The CPT window's state record: one hole at a time, its layering, the sheet
// settings read from basic.dat and the settlement inputs. The window's
// procedures and the chart and sheet read and write these fields directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "textio/value.h"

namespace kv::cpt {

constexpr int kMaxMetres = 14;       // Reading rows 0..14
constexpr int kMaxReadings = 10;     // readings per metre line
constexpr int kMaxCorrections = 20;  // ReadingCorrection 1..20
constexpr int kMaxTenths = 140;      // PsSeries 0..140
constexpr int kMaxLayers = 40;       // LayerDepth / LayerPs 0..40
constexpr int kTableRows = 62;       // BearingTable / ModulusTable 0..62

struct CptState {
  // File heading.
  Value DataTitle, CompiledBy, CheckedBy;

  // Hole header.
  Value HoleNo, HoleLocation, HoleDate, HoleElevation;
  Value HoleDepth, ProbeFactor;
  Value ResultMode;  // "Y" or "N"

  // Readings.
  Value MeterCount;
  std::array<Value, kMaxCorrections + 1> ReadingCorrection{};
  std::array<std::array<Value, kMaxReadings + 1>, kMaxMetres + 1> Reading{};
  std::array<Value, kMaxTenths + 1> PsSeries{};

  // Layering.
  Value LayerCount;
  std::array<Value, kMaxLayers + 1> LayerDepth{};
  std::array<Value, kMaxLayers + 1> LayerPs{};

  // Files, flags, counters.
  Value LineBuffer, DataFile, GotoHoleNo;
  Value SummaryFlag;  // empty, "Y" or "N"
  std::string SummaryFile;
  bool ButtonsShown = true;
  std::int16_t SheetCount = 0;

  // Sheet settings (basic.dat).
  Value SheetTitle1, SheetTitle2;
  Value SheetLabelHoleNo, SheetLabelLocation, SheetLabelElevation, SheetLabelDate,
      SheetLabelProbeFactor, SheetLabelDepth;
  Value SheetLabelCompiledBy, SheetLabelSpare, SheetLabelCheckedBy;
  std::array<Value, 4> SheetColumnHead1{}, SheetColumnHead2{}, SheetColumnHead3{},
      SheetColumnHead4{}, SheetColumnHead5{}, SheetColumnHead6{};  // 1..3 used
  std::array<Value, 3> SheetNote{};                                // 1..2 used
  Value SheetSpare, SheetModeFlag;
  std::array<Value, kTableRows + 1> BearingTable{};
  std::array<float, kTableRows + 1> ModulusTable{};

  // Settlement inputs.
  Value Fijc, Bjc;
  float Pijc = 0;

  // Column heading array n (1..6).
  const std::array<Value, 4>& columnHead(int n) const;
};

}  // namespace kv::cpt
