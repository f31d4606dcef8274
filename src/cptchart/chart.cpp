#include "cptchart/chart.h"

namespace kv::cpt {

// Placeholders until the chart lands; they draw nothing.
void Draw_Ps_Plot(const CptState&, Canvas&, const PlotParams&) {}
void Draw_Chart(CptState&, Canvas&) {}
void Draw_Preview(const CptState&, Canvas&, Dialogs&) {}

}  // namespace kv::cpt
