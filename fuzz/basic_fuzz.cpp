// basic.dat: the sheet settings and design tables, then a chart and a sheet
// drawn with whatever they hold.
#include "cpt/basic.h"
#include "cptchart/chart.h"
#include "cptchart/sheet.h"
#include "fuzz_support.h"
#include "support/recording_canvas.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put("basic.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  cpt::CptState s;
  try {
    cpt::Read_Basic(s, fuzz::scratch().string());
  } catch (const ReadError&) {
  }
  s.HoleDepth = Value(3.0);
  s.LayerCount = Value(2);
  s.LayerDepth[1] = Value(1.0);
  s.LayerDepth[2] = Value(3.0);
  s.LayerPs[1] = Value(12);
  s.LayerPs[2] = Value(60);
  RecordingCanvas screen, printer;
  cptchart::Draw_Chart(s, screen);
  cptchart::Print_Sheet(s, printer, size % 2 == 1);
  return 0;
}
