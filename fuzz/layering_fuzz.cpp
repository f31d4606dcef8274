// The layering answers typed into the input box (one per line of the input),
// on a sample hole: what is accepted is a layering the state can hold.
#include <cstdlib>

#include "cpt/controls.h"
#include "cpt_run.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CptRun run;
  fuzz::AnyDialogs& d = run.d;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int k = 0; k < 16 && !rest.empty(); ++k) {
    auto [answer, after] = fuzz::cut(rest, '\n');
    d.inputs.emplace_back(answer);
    rest = after;
  }
  Form& f = run.f;
  run.open((fuzz::scratch() / "examples-CPT-SAMPLE.DAT").string());
  fuzz::clickIfReachable(f, cpt::ctl::cmdBegin_calculate);
  const cpt::CptState& s = run.w.state();
  const double n = s.LayerCount.num();
  if (n < 0 || n > cpt::kMaxLayers) std::abort();
  for (int k = 1; k <= n; ++k) {
    if (s.LayerDepth[k].num() < s.LayerDepth[k - 1].num()) std::abort();
    if (s.LayerDepth[k].num() > cpt::kMaxTenths / 10.0) std::abort();
  }
  fuzz::drop("L.RLT");
  d.savePath = (fuzz::scratch() / "L.RLT").string();
  fuzz::clickIfReachable(f, cpt::ctl::cmdnext);
  return 0;
}
