// A soil sample data file through the window: every sample calculated, its
// rows cleared and ticked again, and stored into a summary file and report.
#include "soil_run.h"
#include "soillab/controls.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dat =
      fuzz::put("S.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::drop("S.CSV");
  fuzz::drop("S.OUT");
  fuzz::SoilRun run;
  fuzz::AnyDialogs& d = run.d;
  Form& f = run.f;
  run.open(dat);
  d.openPath = d.savePath = (fuzz::scratch() / "S.CSV").string();  // the summary file
  for (int k = 0; k < 16 && fuzz::clickIfReachable(f, soil::ctl::cmdmain_calculate); ++k) {
    for (const Key<ControlKind::CheckBox> box :
         {soil::ctl::chkbz[0], soil::ctl::chkhd[1], soil::ctl::chkhsl[2], soil::ctl::chksyx[0],
          soil::ctl::chksyx[3]}) {
      fuzz::clickIfReachable(f, box);
      if (k % 2) fuzz::clickIfReachable(f, box);
    }
    if (!fuzz::clickIfReachable(f, soil::ctl::cmdsavetofile))
      fuzz::clickIfReachable(f, soil::ctl::cmdnosave);
  }
  fuzz::clickIfReachable(f, soil::ctl::cmdmain_next);
  return 0;
}
