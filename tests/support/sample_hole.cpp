#include "support/sample_hole.h"

#include <cmath>

namespace kv::cpt::testing {

CptState sampleHole(const char* holeNo) {
  CptState s;
  s.SheetTitle1 = "公路勘察设计院";
  s.SheetTitle2 = "静力触探综合成果图";
  s.SheetLabelHoleNo = "孔号：";
  s.SheetLabelLocation = "位置：";
  s.SheetLabelElevation = "孔口标高：";
  s.SheetLabelDate = "试验日期：";
  s.SheetLabelProbeFactor = "探头系数：";
  s.SheetLabelDepth = "孔深(m)：";
  s.SheetLabelCompiledBy = "资料整理：";
  s.SheetLabelCheckedBy = "资料复核：";
  s.SheetColumnHead1 = {Value(), "地层", "编号", ""};
  s.SheetColumnHead2 = {Value(), "平均", "Ps值", "(MPa)"};
  s.SheetColumnHead3 = {Value(), "基本", "承载力", "(MPa)"};
  s.SheetColumnHead4 = {Value(), "压缩", "模量", "(MPa)"};
  s.SheetColumnHead5 = {Value(), "层底", "深度", "(m)"};
  s.SheetColumnHead6 = {Value(), "Ps-H", "曲线", ""};
  s.SheetNote = {Value(), "读数已乘探头系数", "并按每米零漂修正"};
  s.SheetModeFlag = "N";
  for (int i = 1; i <= 60; ++i) {
    s.BearingTable[i] = 0.5 + 0.9 * i;
    s.ModulusTable[i] = static_cast<float>(20 + 3 * i);
  }
  s.HoleNo = holeNo;
  s.HoleLocation = "K12+350 左20m";
  s.HoleElevation = "125.36";
  s.HoleDate = "2026-12-15";
  s.HoleDepth = 5.3;
  s.ProbeFactor = 1;
  s.CompiledBy = "张三";
  s.CheckedBy = "李四";
  for (int i = 1; i <= 53; ++i) s.PsSeries[i] = std::round(120 + 90 * std::sin(i / 6.0) + 4 * i);
  s.LayerCount = 3;
  s.LayerDepth[1] = 1.5;
  s.LayerDepth[2] = 1.7;
  s.LayerDepth[3] = 5.3;
  s.LayerPs[1] = 18;
  s.LayerPs[2] = 21;
  s.LayerPs[3] = 75;
  return s;
}

}  // namespace kv::cpt::testing
