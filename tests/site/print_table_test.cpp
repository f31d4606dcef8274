// The printed site table on the recording canvas: A4 landscape pages, every
// text inside the printable area and clear of every other text and of the
// cells' rules, the header and heading on every page, a struck value struck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/print_table.h"
#include "support/recording_canvas.h"

namespace kv::site {
namespace {

struct Box {
  double x1, y1, x2, y2;
};

// Where a text op lies, by the recording canvas's own metrics.
Box extent(const CanvasOp& op) {
  RecordingCanvas m;
  m.setFontSize(op.fontSize);
  return {op.x1, op.y1, op.x1 + m.textWidth(op.text), op.y1 + m.textHeight()};
}

bool overlap(const Box& a, const Box& b) {
  const double e = 1e-6;
  return a.x1 < b.x2 - e && b.x1 < a.x2 - e && a.y1 < b.y2 - e && b.y1 < a.y2 - e;
}

// The ops of each page, split at EndPage.
std::vector<std::vector<CanvasOp>> pages(const RecordingCanvas& c) {
  std::vector<std::vector<CanvasOp>> out(1);
  for (const CanvasOp& op : c.ops) {
    if (op.type == CanvasOp::Type::EndPage)
      out.emplace_back();
    else
      out.back().push_back(op);
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

Cell number(const std::string& text, double v) {
  Cell c;
  c.text = text;
  c.number = v;
  c.decimals = 2;
  return c;
}

// A statistics table of `rows` rows; one site-layer name far wider than the
// others, so that the font must shrink for the table to span the page.
Table statistics(int rows) {
  Table t;
  t.name = "分层统计";
  t.header = {"场地层", "统计项", "n",        "最小值",       "最大值",
              "平均值", "标准差", "变异系数", "统计修正系数", "标准值"};
  for (int r = 0; r < rows; ++r) {
    std::vector<Cell> row;
    Cell code;
    code.text = r == 3 ? "②-1 粉质黏土夹粉砂薄层，局部为淤泥质粉质黏土，层位不稳定，"
                         "与相邻钻孔对比时应结合取土孔的土工试验成果核对其分层界线"
                       : "③";
    row.push_back(code);
    Cell q;
    q.text = "比贯入阻力Ps(MPa)";
    row.push_back(q);
    row.push_back(number(std::to_string(r + 1), r + 1));
    for (int k = 0; k < 6; ++k) row.push_back(number("12.34", 12.34));
    Cell none;
    none.text = "—";
    none.tip = "样本数少于6，不给标准值";
    row.push_back(none);
    t.rows.push_back(row);
  }
  if (rows > 5) t.rows[5][4].struck = true;
  return t;
}

const PrintHeading kHeading{
    "某公路K12+300～K15+800段  场地分层统计表", {"K12.RLT", "K13.RLT", "K14.RLT"}, "2027-01-01"};

TEST(PrintTable, EveryTextInsideTheAreaClearOfOthersAndOfTheRules) {
  RecordingCanvas c;
  const PrintArea area;
  const int n = printTable(c, statistics(60), kHeading, area);

  const auto papers = c.ofType(CanvasOp::Type::Paper);
  ASSERT_FALSE(papers.empty());
  EXPECT_EQ(papers.front().paper, Paper::A4);
  EXPECT_EQ(papers.front().orientation, Orientation::Landscape);
  EXPECT_EQ(static_cast<int>(c.ofType(CanvasOp::Type::EndPage).size()), n);
  ASSERT_GE(n, 2) << "60 rows do not fit one page";

  const auto byPage = pages(c);
  ASSERT_EQ(static_cast<int>(byPage.size()), n);
  int page = 0;
  for (const auto& ops : byPage) {
    ++page;
    std::vector<Box> texts;
    std::vector<std::string> names;
    for (const CanvasOp& op : ops) {
      if (op.type != CanvasOp::Type::Text) continue;
      const Box b = extent(op);
      EXPECT_GE(b.x1, area.left - 1e-6) << op.text << " on page " << page;
      EXPECT_LE(b.x2, area.right + 1e-6) << op.text << " on page " << page;
      EXPECT_GE(b.y1, area.top - 1e-6) << op.text << " on page " << page;
      EXPECT_LE(b.y2, area.bottom + 1e-6) << op.text << " on page " << page;
      texts.push_back(b);
      names.push_back(op.text);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlap(texts[i], texts[j]))
            << "\"" << names[i] << "\" over \"" << names[j] << "\" on page " << page;
    // No rule crosses a text: each stands inside its cell.
    for (const CanvasOp& op : ops) {
      if (op.type != CanvasOp::Type::Line || op.x1 != op.x2) continue;
      const Box rule{op.x1 - 1e-9, std::min(op.y1, op.y2), op.x1 + 1e-9, std::max(op.y1, op.y2)};
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_FALSE(overlap(rule, texts[i])) << "a rule crosses \"" << names[i] << "\"";
    }
    // Title, files, date, header and page number on every page.
    for (const std::string& want :
         {kHeading.title, std::string("文件：K12.RLT、K13.RLT、K14.RLT"),
          std::string("打印日期：2027-01-01"), std::string("统计修正系数"),
          "第" + std::to_string(page) + "页，共" + std::to_string(n) + "页"})
      EXPECT_NE(std::find(names.begin(), names.end(), want), names.end())
          << want << " missing on page " << page;
  }
}

TEST(PrintTable, StruckValueHasALineThroughItsText) {
  RecordingCanvas c;
  printTable(c, statistics(8), kHeading);
  // Row 5's 最大值 is struck: the one "12.34" with a line through its middle.
  int struck = 0;
  for (const CanvasOp& op : c.texts()) {
    if (op.text != "12.34") continue;
    const Box b = extent(op);
    for (const CanvasOp& l : c.ofType(CanvasOp::Type::Line))
      if (std::abs(l.y1 - l.y2) < 1e-9 && l.y1 > b.y1 && l.y1 < b.y2 &&
          std::abs(l.x1 - b.x1) < 1e-6 && std::abs(l.x2 - b.x2) < 1e-6)
        ++struck;
  }
  EXPECT_EQ(struck, 1);
}

TEST(PrintTable, ManyFilesBreakIntoLinesAndAreCounted) {
  RecordingCanvas c;
  PrintHeading h = kHeading;
  h.files.clear();
  for (int i = 0; i < 80; ++i) h.files.push_back("ROUTE-SECTION-" + std::to_string(i) + ".RLT");
  printTable(c, statistics(3), h);
  std::vector<std::string> lines;
  for (const CanvasOp& op : c.texts())
    if (op.text.rfind("文件：", 0) == 0 || op.text.rfind("　　　", 0) == 0)
      lines.push_back(op.text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines.back().find("等共80个文件"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace kv::site
