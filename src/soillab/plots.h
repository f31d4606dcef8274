// The soil sample's two pictures, drawn on any Canvas in millimetres: the
// cone test's double-logarithmic fit and the plasticity chart. The soil
// window's panel and the sample's report page draw them with the same calls.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "form/canvas.h"
#include "soillab/state.h"

namespace kv::soil {

// A drawing area in millimetres, top-left corner and size.
struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};

// What the plots are drawn from: the sample as the check frame holds it.
struct SoilPlotState {
  const SoilRecord& record;
  // Limit rows 0..5 with a water content (their 确认 box enabled), and those
  // of them confirmed (enabled and ticked).
  std::array<bool, 6> rowShown{};
  std::array<bool, 6> rowConfirmed{};
};

// The standard's check of the cone test: the lines from the high point a
// (the third group, the one the limits' line is drawn from) through each of
// the other two, b and c, read at hp; a difference of 2 % or more asks for
// the test to be repeated.
struct ConeCheck {
  double wab = 0, wac = 0;  // water contents (%) of a-b and a-c at hp
  double difference = 0;    // |wab - wac| to 0.1 %, as stated
  bool retest = false;      // difference of 2 % or more
};
std::optional<ConeCheck> coneCheck(const SoilPlotState& s);
// The statement of the check: "两线在hp处含水率差 x.x%", and "需重做试验"
// after it when the test is to be repeated.
std::string coneCheckText(const ConeCheck& k);

// The cone test: water content (%) against penetration (mm), both axes
// logarithmic, with the limits' line and crossings and the check of the test.
void Draw_Cone_Plot(Canvas& c, const Rect& mmArea, const SoilPlotState& s);
// The plasticity chart: Ip against WL with the classification's lines and
// zones, and the sample's point once its indices are derived.
void Draw_Plasticity_Chart(Canvas& c, const Rect& mmArea, const SoilPlotState& s);
// What the two plots show, for assistive technology: the limits the cone
// test's line gives, and once the indices are derived the sample on the
// plasticity chart (WL, Ip, IL, its name and state, the 76 g cone's values).
std::string Soil_Plots_Description(const SoilPlotState& s);
// Both plots in one area: side by side or one above the other, whichever
// lets them be drawn larger.
void Draw_Soil_Plots(Canvas& c, const Rect& mmArea, const SoilPlotState& s);

}  // namespace kv::soil
