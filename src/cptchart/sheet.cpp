#include "cptchart/sheet.h"

namespace kv::cpt {

// Placeholders until the printed sheet lands.
void Print_Sheet(CptState&, Canvas&, bool) {}
void Finish_Open_Page(CptState&, Canvas&, bool) {}

}  // namespace kv::cpt
