// The printed results sheet and its Ps-H plot, on a printer Canvas.
#pragma once

#include "cpt/state.h"
#include "form/canvas.h"

namespace kv::cptchart {

// Prints one sheet of the current hole: A4 portrait, or half of an A3
// landscape page when paperA3. Counts SheetCount; limits LayerPs to 60.
// Throws CanvasError when the printer fails; the state changes made until
// then stay.
void Print_Sheet(cpt::CptState& s, Canvas& printer, bool paperA3);

// Print_Sheet, then sends the sheet (commit). A sheet that does not reach
// the printer is not counted and its drawing is dropped, so printing it again
// puts it on the same page and half; throws CanvasError then.
void Print_And_Send(cpt::CptState& s, Canvas& printer, bool paperA3);

// The Ps-H plot in the sheet's curve column, the sheet's left edge at x0.
// Leaves the font size at 8 points.
void Print_Ps_Plot(const cpt::CptState& s, Canvas& printer, double x0);

// Finishes an A3 page that an odd sheet left open, so no printed sheet is
// lost (paper choice changed, data file reopened, window or program closed).
// paperA3 is the paper the sheets so far were printed on (the check box as it
// was before a change). Afterwards the counter stands on a page boundary, so
// the next A3 sheet opens a page of its own on its left half.
void Finish_Open_Page(cpt::CptState& s, Canvas& printer, bool paperA3);

}  // namespace kv::cptchart
