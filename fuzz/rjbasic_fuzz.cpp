// rjbasic.dat with the settlement command on the sample result file's first
// hole, with settlement inputs taken from the input's first line.
#include "cpt/controls.h"
#include "cpt_run.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [inputs, table] =
      fuzz::cut(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
  fuzz::put("rjbasic.dat", table);
  fuzz::CptRun run;
  Form& f = run.f;
  run.open((fuzz::scratch() / "examples-CPT-SAMPLE.RLT").string());
  if (!f.reachable(cpt::ctl::Label2)) return 0;
  f.dblClick(cpt::ctl::Label2);
  std::string_view rest = inputs;
  for (int k = 0; k < 3; ++k) {
    auto [field, after] = fuzz::cut(rest, ',');
    if (!field.empty()) f.type(cpt::ctl::txtJCCJ[k], std::string(field));
    rest = after;
  }
  fuzz::clickIfReachable(f, cpt::ctl::cmdCJJS_next[0]);
  fuzz::clickIfReachable(f, cpt::ctl::cmdCJJS_next[1]);
  return 0;
}
