/*
 * Turns clicks on the preview curve into layer boundaries and reports the statistics of the
 * finished layers. While layers are being entered, the picks are held as whole tenths of a metre;
 * each click, seeded text or suggestion changes them, and the preview is then redrawn from them.
 * The text handed back is remembered, so the next click can tell whether the box was edited in
 * between. Once the hole has layers, one statistics table feeds the tips, the table dialog and the
 * spoken-style description of the chart.
 */
#include "cpt/layer_picks.h"

#include <algorithm>
#include <cmath>

#include "cpt/layer_tenths.h"
#include "cpt/layering.h"
#include "cpt/window.h"
#include "cptchart/drawing.h"

namespace kv::cpt {

namespace {

std::string depthText(double metres) {
  return Format(metres, "0.0");
}

// The layering text of boundaries in tenths, ascending, down to `depth`.
std::string layeringText(const std::vector<int>& tenths, int holeTenths, double depth) {
  // No picks give an empty text, not a single layer down to the hole's bottom.
  if (tenths.empty()) return {};
  std::vector<double> bottoms;
  for (int t : tenths) bottoms.push_back(t / 10.0);
  // The hole's bottom closes the last layer unless a pick already lies on it: in a 6.0 m hole the
  // picks 21 and 43 give 2.1, 4.3 and 6.0, while 21 and 60 give just 2.1 and 6.0.
  if (tenths.back() < holeTenths) bottoms.push_back(depth);
  return Layering_Text(bottoms);
}

}  // namespace

PreviewPicks::PreviewPicks(const CptState& s, Canvas& c, double k)
    : st_(s),
      c_(c),
      scale_{k},
      suggested_(suggestLayering(s)),
      holeTenths_(holeTenths(s.HoleDepth.num(), kAnyTenths, kTenthSlack)) {}

std::string PreviewPicks::text() const {
  return layeringText(picked_, holeTenths_, st_.HoleDepth.num());
}

std::string PreviewPicks::click(double x, double y, const std::string& text) {
  // A text typed since the last click is where the picks go on from.
  const bool typed = text != shown_;
  // Seeding replaces the picks, so even a click that then adds or removes nothing has to redraw,
  // which is what `nothing` does.
  if (typed) seed(text);
  auto nothing = [&] {
    if (typed) redraw();
    return text;
  };
  const double right = std::max(scale_.left(), scale_.right());
  // A click up to 5 units left of the plot still counts, one to the right of it does not.
  if (x < std::min(scale_.left(), scale_.right()) - 5 || x > right) return nothing();

  // On a boundary: within a millimetre of its line, or on its tenth.
  const double reach = std::max(1.0, std::abs(scale_.y(0.05) - scale_.y(0)));
  // The reach is at least half a tenth, so a pick at 2.3 m answers from 2.25 to 2.35 m. With
  // several in reach, the shallowest is taken.
  const auto on = std::find_if(picked_.begin(), picked_.end(),
                               [&](int t) { return std::abs(scale_.y(t / 10.0) - y) <= reach; });
  if (on != picked_.end()) {
    picked_.erase(on);
  } else {
    // Rounded to the nearest tenth, 2.34 m becoming 23. Tenth 0 is the ground surface and bounds
    // no layer; the range is checked before the value is narrowed to int.
    const long long t = std::llround(10 * scale_.depth(y));
    if (t < 1 || t > holeTenths_) return nothing();
    // Inserting at the lower bound keeps the picks ascending, as layeringText needs them. A tenth
    // already picked was caught by the search above, so none is entered twice.
    picked_.insert(std::lower_bound(picked_.begin(), picked_.end(), static_cast<int>(t)),
                   static_cast<int>(t));
  }
  // Must equal what is returned, or the next click would take the box's text for a typed one and
  // seed from it.
  shown_ = this->text();
  redraw();
  return shown_;
}

void PreviewPicks::seed(const std::string& text) {
  picked_.clear();
  // The count is not needed: the depths themselves are the boundaries.
  LayeringFields fields(text);
  while (!fields.empty()) {
    // Depths outside the hole are dropped here without a message. Depths of 3.1, 1.2 and 3.14
    // become 31, 12 and 31, and after sorting and removing repeats 12 and 31.
    const long long t = std::llround(10 * fields.nextDepth());
    if (t >= 1 && t <= holeTenths_) picked_.push_back(static_cast<int>(t));
  }
  std::sort(picked_.begin(), picked_.end());
  // unique drops only neighbouring repeats, so the sort has to come first.
  picked_.erase(std::unique(picked_.begin(), picked_.end()), picked_.end());
  // Kept as typed, not as the picks would write it, so that the same text is recognised at the
  // next click.
  shown_ = text;
}

std::string PreviewPicks::suggestion() {
  // Without a suggestion the picks and the preview stay as they are.
  if (suggested_.text.empty()) return {};
  // The suggested boundaries become the picks the preview shows.
  seed(suggested_.text);
  redraw();
  return shown_;
}

std::vector<std::string> PreviewPicks::detailChoices() const {
  std::vector<std::string> names;
  for (Detail d : {Detail::Coarse, Detail::Normal, Detail::Fine}) names.push_back(detailName(d));
  return names;
}

std::string PreviewPicks::chooseDetail(int choice, const std::string& text) {
  const Detail chosen = static_cast<Detail>(std::clamp(choice, 0, 2));
  if (chosen == detail_) return text;
  // Compared before suggested_ is replaced: a box still holding the old suggestion follows to the
  // new one, while an empty box or the user's own text is left alone.
  const bool followed = !text.empty() && text == suggested_.text;
  detail_ = chosen;
  suggested_ = suggestLayering(st_, detail_);
  if (followed) return suggestion();
  // The picks are unchanged, but the dashed lines and the suggestion's text are new.
  redraw();
  return text;
}

void PreviewPicks::clear() {
  if (picked_.empty() && shown_.empty()) return;
  picked_.clear();
  shown_.clear();
  redraw();
}

void PreviewPicks::redraw() {
  // Marks cannot be taken off singly, so the whole preview is wiped and the curve drawn again
  // before the marks go over it.
  c_.cls();
  c_.setFontSize(6);
  cptchart::Draw_Preview_Plot(st_, c_, scale_.k);
  drawMarks();
}

void PreviewPicks::drawMarks() {
  const double k = scale_.k, left = scale_.left(), right = scale_.right();
  auto boundary = [&](double depth) {
    const double y = scale_.y(depth);
    c_.line(left, y, right, y);
    c_.printAt(right + 1 / k, y - 1 / k, Value(depthText(depth)));
  };
  // The hole's own bottom line already ends the suggestion.
  c_.setDashed(true);
  // Written as i + 1 < size because size() - 1 would wrap around for an empty suggestion.
  for (std::size_t i = 0; i + 1 < suggested_.bottoms.size(); ++i) boundary(suggested_.bottoms[i]);
  c_.setDashed(false);
  for (int t : picked_) boundary(t / 10.0);

  const double x = right + 10 / k, y = scale_.y(0);
  // Small Chinese reads better in the regular weight than in the window's bold.
  const bool bold = c_.fontBold();
  c_.setFontBold(false);
  c_.printAt(x, y, Value("建议分层：" + suggested_.text));
  c_.printAt(x, y + 3, Value(std::string("按") + kSuggestionKey + "键把建议分层填入输入框"));
  c_.printAt(x, y + 6, Value("单击曲线图：加一条分层线；单击分层线：去掉它"));
  // Interbedded layers are flagged for the engineer to judge, not divided.
  std::string interbeds;
  // Layer i runs from the bottom of the one before, the first from 0: with bottoms 2.1 and 4.3 the
  // second is shown as 2.1～4.3 m.
  for (std::size_t i = 0; i < suggested_.interbedded.size(); ++i)
    if (suggested_.interbedded[i])
      interbeds += "第" + std::to_string(i + 1) + "层（" +
                   depthText(i ? suggested_.bottoms[i - 1] : 0) + "～" +
                   depthText(suggested_.bottoms[i]) + " m）";
  if (!interbeds.empty()) c_.printAt(x, y + 9, Value("夹层？" + interbeds));
  c_.setFontBold(bold);
}

TextTable layerStatisticsTable(const CptState& s) {
  TextTable t;
  t.header = {"层号",        "深度(m)",  "读数个数",    "平均值(MPa)",
              "标准差(MPa)", "变异系数", "最小值(MPa)", "最大值(MPa)"};
  // A hole without statistics gives a table without rows, which the callers below take as not
  // layered.
  const std::vector<LayerStatistics> stats = Layer_Statistics(s);
  // The remark column only when a layer looks interbedded.
  const bool remarks = std::any_of(stats.begin(), stats.end(),
                                   [](const LayerStatistics& st) { return st.interbedded; });
  if (remarks) t.header.push_back("备注");
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const LayerStatistics& st = stats[i];
    // A layer without readings shows dashes, since zeros would look like measured values.
    const bool any = st.count > 0;
    auto mpa = [any](double v) { return any ? Format(v, "0.00") : std::string("—"); };
    t.rows.push_back(
        {std::to_string(i + 1),
         depthText(s.LayerDepth[i].num()) + "～" + depthText(s.LayerDepth[i + 1].num()),
         std::to_string(st.count), mpa(st.mean), mpa(st.sd),
         st.cv ? Format(*st.cv, "0.000") : std::string("—"), mpa(st.min), mpa(st.max)});
    // Other layers get an empty cell, so the rows stay as long as the header.
    if (remarks) t.rows.back().push_back(st.interbedded ? "夹层？" : "");
  }
  return t;
}

std::string Layer_Statistics_Tip(const TextTable& table, std::size_t row) {
  std::string tip;
  // A row number beyond the table throws std::out_of_range.
  const auto& cells = table.rows.at(row);
  for (std::size_t i = 0; i < cells.size() && i < table.header.size(); ++i)
    tip += (i ? "\n" : "") + table.header[i] + "：" + cells[i];
  return tip;
}

namespace {

// "钻孔JT1（K12+350 左20m），孔深 6.0 m"
std::string holeText(const CptState& s) {
  const std::string where = Trim(s.HoleLocation.str());
  return "钻孔" + Trim(s.HoleNo.str()) + (where.empty() ? "" : "（" + where + "）") + "，孔深 " +
         depthText(s.HoleDepth.num()) + " m";
}

// A heading of the chart's table, its three lines joined: "基本承载力(MPa)".
std::string columnHeading(const CptState& s, int column) {
  std::string h;
  for (int line = 1; line <= 3; ++line) h += Trim(generalForm(s.columnHead(column).at(line)));
  return h;
}

}  // namespace

std::string Chart_Description(CptState& s) {
  const TextTable table = layerStatisticsTable(s);
  std::string text = "静力触探成果图：" + holeText(s);
  if (table.rows.empty()) return text + "，未分层。";
  text += "，分 " + std::to_string(table.rows.size()) + " 层。";
  const std::string bearing = columnHeading(s, 3), modulus = columnHeading(s, 4);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const auto& cells = table.rows[i];
    text += "第" + cells[0] + "层：";
    // Cell 0, the layer number, already opens the sentence; an empty remark is left out.
    for (std::size_t k = 1; k < cells.size() && k < table.header.size(); ++k)
      if (!cells[k].empty()) text += table.header[k] + " " + cells[k] + "，";
    // Layers count from 1 here, table rows from 0.
    const auto shown = cptchart::drawing::layerTexts(s, static_cast<int>(i) + 1);
    const auto cell = [](const std::string& v) { return v.empty() ? std::string("—") : v; };
    text += bearing + " " + cell(shown[1]) + "，" + modulus + " " + cell(shown[2]) + "。";
  }
  return text;
}

std::string Preview_Description(const CptState& s) {
  return "Ps-H 曲线预览：" + holeText(s) + "，正在输入分层。";
}

std::string CptWindow::layeringBox(const std::string& prompt, const std::string& title) {
  // Without a preview to click on, the plain input box is used.
  if (!picks_) return dialogs_.inputBox(prompt, title, "");
  // Asked again, the box opens empty: the picks of the refused answer go.
  picks_->clear();
  return dialogs_.layeringInputBox(prompt, title, "", screen_, *picks_);
}

void CptWindow::showLayerTips() {
  const TextTable table = layerStatisticsTable(st_);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // Row i of the table belongs to layer i + 1 of the chart, so the tip and its band must be
    // taken with that offset.
    const cptchart::Band b = cptchart::Chart_Layer_Band(st_, static_cast<int>(i) + 1);
    screen_.toolTip(b.x1, b.y1, b.x2, b.y2, Layer_Statistics_Tip(table, i));
  }
}

void CptWindow::Show_Layer_Statistics() {
  const TextTable table = layerStatisticsTable(st_);
  if (table.rows.empty()) {
    dialogs_.messageBox("本孔还没有分层：请先“开始计算、绘图”，分层后再看分层统计。", "分层统计",
                        Buttons::OK, Icon::Information);
    return;
  }
  dialogs_.showTable("分层统计：钻孔" + st_.HoleNo.str(), table);
}

}  // namespace kv::cpt
