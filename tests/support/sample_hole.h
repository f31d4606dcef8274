// The sample holes the chart, sheet and print tests share: a hole's header,
// readings and layers, the sheet's wording, and the tables of a calculated
// hole, as the window holds them before a sheet is printed or a chart drawn.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "cpt/state.h"

namespace kv::cpt::testing {

// The full sample's curve: 120 + 90 sin(i / 6) + 4i, rounded (0.01 MPa).
double smoothReading(int tenth);
// Readings that differ from one tenth to the next: 3i + i mod 7.
double steppedReading(int tenth);

// What tells one sample hole from another; each field starts as the full
// sample has it (an empty Value leaves the state's field unset).
struct SampleHole {
  Value holeNo = "ZK-01";
  Value location = "K12+350 左20m";
  Value elevation = "125.36";
  Value date = "2026-12-15";
  double depth = 5.3;
  Value compiledBy = "张三";
  Value checkedBy = "李四";
  double (*reading)(int tenth) = smoothReading;
  int readings = 53;  // tenths 1..readings read `reading`
  // Each layer's bottom (m) and mean LayerPs, top down.
  std::vector<std::pair<double, double>> layers = {{1.5, 18}, {1.7, 21}, {5.3, 75}};
};

// The sheet's wording, as the office's basic.dat gives it.
struct SheetWording {
  Value title1 = "公路勘察设计院", title2 = "静力触探综合成果图";
  // 孔号, 位置, 孔口标高, 试验日期, 探头系数, 孔深, 资料整理, 资料复核
  std::array<Value, 8> labels = {"孔号：",     "位置：",    "孔口标高：", "试验日期：",
                                 "探头系数：", "孔深(m)：", "资料整理：", "资料复核："};
  std::array<std::array<Value, 4>, 6> heads = {{{Value(), "地层", "编号", ""},
                                                {Value(), "平均", "Ps值", "(MPa)"},
                                                {Value(), "基本", "承载力", "(MPa)"},
                                                {Value(), "压缩", "模量", "(MPa)"},
                                                {Value(), "层底", "深度", "(m)"},
                                                {Value(), "Ps-H", "曲线", ""}}};
  std::array<Value, 3> note = {Value(), "读数已乘探头系数", "并按每米零漂修正"};
  Value modeFlag = "N";
};

// The hole of `sample` with probe factor 1, no wording and empty tables.
CptState sampleHole(const SampleHole& sample);
// The hole of `sample` with `wording` and nothing else of a calculation.
CptState sampleHole(const SampleHole& sample, const SheetWording& wording);

// A 5.3 m hole in three layers (0-1.5, 1.5-1.7, 1.7-5.3 m) with a smooth
// curve, the full wording and bearing and modulus tables; `holeNo` tells two
// sheets apart.
CptState sampleHole(const char* holeNo);

}  // namespace kv::cpt::testing
