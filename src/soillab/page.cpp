// The stored sample's results page: its report block as text and its plots,
// one A4 page per save in the file beside the summary.
#include <algorithm>

#include "soillab/calc.h"
#include "soillab/plots.h"
#include "soillab/window.h"

namespace kv::soil {

namespace {

constexpr double kPageWidth = 210, kPageHeight = 297;
constexpr double kMargin = 20, kTop = 15;
constexpr double kPlotsHeight = 80;
// The results text: a fixed-pitch face, so the report's columns line up.
constexpr const char* kTextFace = "新宋体";
constexpr double kTextSize = 9;   // points, when the block fits
constexpr double kLeading = 1.3;  // line step in font heights
constexpr double kPointMm = 25.4 / 72;
// Said on the page of a sample whose limit test gave no limits.
constexpr const char* kNoLimitsLine =
    "无有效液塑限：液塑限联合测定的读数定不出液限和塑限，本页不绘液塑限图和塑性图。";

// The lines of a report block (GBK, CR LF), without the empty first one.
std::vector<std::string> blockLines(const RecordWriter& block) {
  std::vector<std::string> lines;
  const std::string text = gbkToUtf8(block.bytes());
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

}  // namespace

void SoilWindow::addResultsPage(const std::string& path, const RecordWriter& block) {
  if (!resultPages || path.empty()) return;
  const std::vector<std::string> lines = blockLines(block);
  const SoilRecord& s = st_;
  const SoilPlotState plots = plotState();
  auto draw = [&lines, &s, &plots](Canvas& c) {
    c.setUnit(Unit::Millimetres);
    c.setFontName("黑体");
    c.setFontSize(14);
    c.setFontBold(false);
    const std::string title = "土工试验计算成果";
    c.printAt((kPageWidth - c.textWidth(title)) / 2, kTop, Value(title));
    c.setFontName("宋体");
    c.setFontSize(10);
    c.printAt(kMargin, kTop + 10, s.HeadTitle);
    double top = kTop + 18;

    // The cone test's fit and the plasticity chart, side by side; a sample
    // without limits has nothing to plot, its results follow the heading,
    // after a line that says why where its limit test gave none.
    if (limitsUsable(s)) {
      Draw_Soil_Plots(c, {kMargin, top, kPageWidth - 2 * kMargin, kPlotsHeight}, plots);
      top += kPlotsHeight + 6;
    } else if (!isZero(s.HasLimits)) {
      c.printAt(kMargin, top, Value(kNoLimitsLine));
      top += 8;
    }

    // The block in one column: the face's size shrinks until its longest line
    // fits the width and its lines the height.
    c.setFontName(kTextFace);
    c.setFontSize(kTextSize);
    double widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, c.textWidth(l));
    double size = kTextSize;
    const double width = kPageWidth - 2 * kMargin, height = kPageHeight - kTop - top;
    if (widest > width) size = size * width / widest;
    if (!lines.empty())
      size = std::min(size, height / (static_cast<double>(lines.size()) * kLeading * kPointMm));
    c.setFontSize(size);
    const double step = size * kLeading * kPointMm;
    for (std::size_t k = 0; k < lines.size(); ++k)
      c.printAt(kMargin, top + step * static_cast<double>(k), Value(lines[k]));
  };
  try {
    resultPages->appendPage(path, draw);
  } catch (const WriteError& err) {
    tell("无法写入成果图文件 " + path + "：" + err.cause() +
         "。\n本样品已存入汇总文件和计算书；成果图文件中原有的各页未改动。");
  }
}

}  // namespace kv::soil
