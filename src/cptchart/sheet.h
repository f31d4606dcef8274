// The printed results sheet and its Ps-H plot, on a printer Canvas.
#pragma once

#include "cpt/state.h"
#include "form/canvas.h"

namespace kv::cpt {

// Prints one sheet of the current hole: A4 portrait, or half of an A3
// landscape page when paperA3. Counts SheetCount; limits LayerPs to 60.
// Throws CanvasError when the printer fails.
void Print_Sheet(CptState& s, Canvas& printer, bool paperA3);

// Finishes an A3 page that an odd sheet left open, so no printed sheet is
// lost (paper choice changed, data file reopened, window or program closed).
void Finish_Open_Page(CptState& s, Canvas& printer, bool paperA3);

}  // namespace kv::cpt
