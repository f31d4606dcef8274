// A CPT data file through the window: open, then every hole calculated with a
// one-layer answer, saved to a result file and left with "查看下一孔信息";
// the result file written then reads back to the same holes.
#include <cstdlib>
#include <vector>

#include "cpt/controls.h"
#include "cpt_run.h"

using namespace kv;

namespace {

struct Saved {
  std::string no;
  double layers;
};

constexpr int kMaxSteps = 64;  // holes walked at most, so a run stays short

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dat =
      fuzz::put("F.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::drop("F.RLT");
  const std::string rlt = (fuzz::scratch() / "F.RLT").string();

  std::vector<Saved> saved;
  {
    fuzz::CptRun run;
    fuzz::AnyDialogs& d = run.d;
    cpt::CptWindow& w = run.w;
    Form& f = run.f;
    d.savePath = rlt;
    run.open(dat);
    for (int step = 0; step < kMaxSteps && w.dataFileOpen(); ++step) {
      const bool resultMode = w.state().ResultMode.str() == "Y";
      d.inputs = {"1", ""};
      fuzz::clickIfReachable(f, cpt::ctl::cmdBegin_calculate);
      // Only what the save accepted can be compared after reading back.
      const auto before = std::filesystem::exists(rlt) ? std::filesystem::file_size(rlt) : 0;
      if (!resultMode && fuzz::clickIfReachable(f, cpt::ctl::cmdnext) &&
          std::filesystem::exists(rlt) && std::filesystem::file_size(rlt) > before)
        saved.push_back({w.state().HoleNo.str(), w.state().LayerCount.num()});
      if (!fuzz::clickIfReachable(f, cpt::ctl::cmdnext_rlt)) break;
    }
  }
  if (saved.empty() || saved.size() >= kMaxSteps) return 0;

  // The result file gives back the holes in order, each with its layer count.
  fuzz::CptRun back;
  back.open(rlt);
  cpt::CptWindow& w = back.w;
  Form& f = back.f;
  for (std::size_t k = 0; k < saved.size(); ++k) {
    if (Trim(w.state().HoleNo.str()) != Trim(saved[k].no)) std::abort();
    if (w.state().LayerCount.num() != saved[k].layers) std::abort();
    if (k + 1 < saved.size() && !fuzz::clickIfReachable(f, cpt::ctl::cmdnext)) std::abort();
  }
  return 0;
}
