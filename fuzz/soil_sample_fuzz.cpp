// A soil sample data file through the window: every sample calculated, its
// rows cleared and ticked again, and stored into a summary file and report.
#include "soil_run.h"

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
  for (int k = 0; k < 16 && fuzz::clickIfReachable(f, "cmdmain_calculate"); ++k) {
    for (const char* box : {"chkbz(0)", "chkhd(1)", "chkhsl(2)", "chksyx(0)", "chksyx(3)"}) {
      fuzz::clickIfReachable(f, box);
      if (k % 2) fuzz::clickIfReachable(f, box);
    }
    if (!fuzz::clickIfReachable(f, "cmdsavetofile")) fuzz::clickIfReachable(f, "cmdnosave");
  }
  fuzz::clickIfReachable(f, "cmdmain_next");
  return 0;
}
