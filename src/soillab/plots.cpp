// The cone test's fit and the plasticity chart on a Canvas in millimetres.
#include "soillab/plots.h"

namespace kv::soil {

void Draw_Cone_Plot(Canvas&, const Rect&, const SoilPlotState&) {}

void Draw_Plasticity_Chart(Canvas&, const Rect&, const SoilPlotState&) {}

void Draw_Soil_Plots(Canvas& c, const Rect& a, const SoilPlotState& s) {
  if (a.width >= a.height) {
    const double w = a.width / 2;
    Draw_Cone_Plot(c, {a.left, a.top, w, a.height}, s);
    Draw_Plasticity_Chart(c, {a.left + w, a.top, w, a.height}, s);
  } else {
    const double h = a.height / 2;
    Draw_Cone_Plot(c, {a.left, a.top, a.width, h}, s);
    Draw_Plasticity_Chart(c, {a.left, a.top + h, a.width, h}, s);
  }
}

}  // namespace kv::soil
