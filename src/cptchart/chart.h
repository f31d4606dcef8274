// The CPT results chart on the window, its Ps-H plot and the curve preview.
#pragma once

#include "cpt/state.h"
#include "form/canvas.h"
#include "form/dialogs.h"

namespace kv::cptchart {

// One drawing of the Ps-H plot, in window millimetres.
struct PlotParams {
  double k = 1.5;           // reduction factor
  double ox = 0, oy = 0;    // origin: Ps 0 at depth 0
  double xr = 0;            // right end of the Ps axis and of the hole bottom line
  double tickLength = 0;    // whole-metre depth ticks
  bool minorTicks = false;  // ticks at the tenths of a metre
  bool annotate = false;    // reading annotations and correction note
};

void Draw_Ps_Plot(const cpt::CptState& s, Canvas& c, const PlotParams& p);
// The results chart; limits each LayerPs to 60 in the state.
void Draw_Chart(cpt::CptState& s, Canvas& c);
// What the results chart leaves in the state, for a hole calculated without
// drawing it: each LayerPs limited to 60.
void Limit_Chart_Ps(cpt::CptState& s);
// Asks the display scale and draws the curve alone at that scale; gives the
// scale used.
double Draw_Preview(const cpt::CptState& s, Canvas& c, Dialogs& d);
// The curve alone at display scale k, as the preview draws it.
void Draw_Preview_Plot(const cpt::CptState& s, Canvas& c, double k);

// Where the preview at display scale k puts a depth, in window millimetres.
struct PreviewScale {
  double k = 1;
  double y(double depth) const { return 5 / k + 15 * depth / k; }
  double depth(double y) const { return (y - 5 / k) * k / 15; }
  double left() const { return 5 / k; }    // the depth axis
  double right() const { return 70 / k; }  // the end of the Ps axis
};

// The band of layer `layer` (1..LayerCount) across the results table, in
// window millimetres: from the layer's top (the heading rule for the first)
// to its bottom.
struct Band {
  double x1, y1, x2, y2;
};
Band Chart_Layer_Band(const cpt::CptState& s, int layer);

}  // namespace kv::cptchart
