// A CPT result file in result-file mode: every hole calculated as it is read,
// "显示下一个孔" to the end, a go-to search, the settlement panel.
#include "cpt/controls.h"
#include "cpt_run.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rlt =
      fuzz::put("F.RLT", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::drop("SUM.TXT");
  fuzz::CptRun run;
  Form& f = run.f;
  run.d.inputs = {"SUM.TXT"};
  fuzz::clickIfReachable(f, cpt::ctl::Frame1);  // the summary table on
  run.open(rlt);
  if (f.reachable(cpt::ctl::Label2)) {
    f.dblClick(cpt::ctl::Label2);
    f.type(cpt::ctl::txtJCCJ[0], "30");
    f.type(cpt::ctl::txtJCCJ[1], "100");
    f.type(cpt::ctl::txtJCCJ[2], "2");
    fuzz::clickIfReachable(f, cpt::ctl::cmdCJJS_next[0]);
    fuzz::clickIfReachable(f, cpt::ctl::cmdCJJS_next[1]);
  }
  for (int step = 0; step < 64 && fuzz::clickIfReachable(f, cpt::ctl::cmdnext); ++step) {
  }
  f.type(cpt::ctl::txtgotono, "ZZ9");
  fuzz::clickIfReachable(f, cpt::ctl::cmdgotono);
  return 0;
}
