// A CPT result file read by the core's hole file to the end, as "显示下一个孔"
// and the go-to read it: each hole's layering line with its layer means, its
// summary line, and the settlement of its layers.
#include "cpt/records.h"
#include "hole_run.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rlt =
      fuzz::put("F.RLT", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::HoleRun run;
  if (!run.open(rlt)) return 0;
  for (int step = 0; step < 64 && run.next(); ++step) {
    if (run.file->layering() != cpt::HoleFile::Layering::Accepted) continue;
    try {
      (void)cpt::summaryRecord(run.s);
    } catch (const std::exception&) {
    }
    run.settle({"30", "100", "2"});
  }
  return 0;
}
