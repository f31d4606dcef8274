// The three calibration libraries (the first byte picks which one the input
// replaces), loaded with "确定" and used on the sample data file.
#include "soil_run.h"
#include "soillab/controls.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* const names[] = {"BZP.DAT", "HD.DAT", "LH.DAT"};
  for (const char* n : names) fuzz::restore(n);
  fuzz::put(names[data[0] % 3],
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  fuzz::SoilRun run;
  Form& f = run.f;
  run.open((fuzz::scratch() / "examples-SOIL-SAMPLE.DAT").string());
  for (int k = 0; k < 8 && fuzz::clickIfReachable(f, soil::ctl::cmdmain_calculate); ++k)
    fuzz::clickIfReachable(f, soil::ctl::cmdnosave);
  return 0;
}
