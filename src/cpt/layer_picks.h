// The layering input box's picks on the curve preview, the suggested
// boundaries drawn on it, and the statistics of the layers on the screen.
#pragma once

#include <string>
#include <vector>

#include "cpt/state.h"
#include "cpt/suggest.h"
#include "cptchart/chart.h"
#include "form/canvas.h"
#include "form/dialogs.h"

namespace kv::cpt {

// Boundaries set and removed by clicks on the preview at display scale k,
// with the hole's suggested layering drawn on it.
class PreviewPicks : public CanvasPicks {
 public:
  PreviewPicks(const CptState& s, Canvas& c, double k);

  // A click at a depth within the hole sets a boundary on the nearest tenth,
  // a click on a boundary removes it; a text the user typed is taken as the
  // boundaries to start from. Gives the layering text, "JJ,H1,...,HJJ", the
  // last depth the hole depth unless a boundary lies there (empty: none set).
  std::string click(double x, double y, const std::string& text) override;
  // The suggested layering, whose boundaries become the picks.
  std::string suggestion() override;
  // 粗, 中, 细; 中 at first. The dashed suggestion is drawn anew; a box
  // holding the old suggestion takes the new one.
  std::vector<std::string> detailChoices() const override;
  int detail() const override { return static_cast<int>(detail_); }
  std::string chooseDetail(int choice, const std::string& text) override;

  // The suggestion and the picked boundaries over the preview already drawn.
  void drawMarks();
  // Forgets the picks (the box opens empty again) and draws the preview anew.
  void clear();

 private:
  std::string text() const;
  // The boundaries of a layering text (those within the hole) as the picks.
  void seed(const std::string& text);
  void redraw();

  const CptState& st_;
  Canvas& c_;
  cptchart::PreviewScale scale_;
  Detail detail_ = Detail::Normal;
  SuggestedLayering suggested_;
  int holeTenths_;
  std::vector<int> picked_;  // tenths of a metre, ascending
  std::string shown_;        // the text the last click gave
};

// The statistics of every layer of the state's layering, one row each: layer,
// depths, readings, mean, standard deviation, coefficient of variation,
// minimum and maximum.
TextTable layerStatisticsTable(const CptState& s);
// The tooltip of one row of that table: a line for each cell with its heading.
std::string Layer_Statistics_Tip(const TextTable& table, std::size_t row);

// What the results chart shows, for assistive technology: the hole, and for
// each layer the statistics of its Ps (as the table above), its bearing
// capacity and its modulus (as the chart's columns show them, under the
// chart's headings). Limits each LayerPs to 60, as the chart does.
std::string Chart_Description(CptState& s);
// What the curve preview shows while the layering is asked.
std::string Preview_Description(const CptState& s);

}  // namespace kv::cpt
