// Drawing helpers the screen chart and the printed sheet share: texts as
// print-style items, centred texts, the readings of the curve and the layer
// rows of the results table.
#pragma once

#include <array>
#include <string>

#include "cpt/state.h"
#include "form/canvas.h"

namespace kv::cptchart::drawing {

// A label followed directly by a value's text (a number in its general form).
std::string joined(const Value& label, const Value& value);

// Draws v at x = left + (width - w) / 2, w being the width of its text in the
// current font. A number's text is its general form: the item drawn carries a
// sign position and a trailing space that the centring does not measure.
// Nothing is drawn for an empty text.
void printCentred(Canvas& c, double left, double width, double y, const Value& v);

// The last reading index the curve uses: Int(10 * HoleDepth), kept within the
// readings the state holds (0..140), so a depth typed beyond 14.0 m never
// reads past them.
int curveEnd(const cpt::CptState& s);
// PsSeries(i) as a number.
double reading(const cpt::CptState& s, int i);

// Calls segment(i, ra, rb) for i = 1 to curveEnd(s), ra and rb being the
// readings of index i - 1 and i.
template <class F>
void forEachSegment(const cpt::CptState& s, F segment) {
  const int n = curveEnd(s);
  for (int i = 1; i <= n; ++i) segment(i, reading(s, i - 1), reading(s, i));
}

// The layers to draw: LayerCount as a whole number, within 0..40.
int layerCount(const cpt::CptState& s);

// Where one results table draws its layer rows.
struct LayerColumns {
  double lineLeft = 0, lineRight = 0;  // the boundary line's ends
  std::array<double, 4> left{};        // mean Ps, bearing capacity, modulus, depth
  std::array<double, 4> width{};
};

// Limits LayerPs(L) to 60 in the state, as the chart shows it.
void limitLayerPs(cpt::CptState& s, int layer);

// Limits LayerPs(L) to 60 in the state and returns the four texts of the
// layer's row: mean Ps, bearing capacity, modulus and bottom depth. A row
// that has no table entry (a negative mean, a table field that is not a
// number) leaves its cell empty.
std::array<std::string, 4> layerTexts(cpt::CptState& s, int layer);

// The boundary line at yLine and the layer's four values centred at yText.
void drawLayerRow(Canvas& c, cpt::CptState& s, int layer, const LayerColumns& cols, double yLine,
                  double yText);

}  // namespace kv::cptchart::drawing
