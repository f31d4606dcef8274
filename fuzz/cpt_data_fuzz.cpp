// A CPT data file read by the core's hole file: every hole laid out with a
// one-layer answer (an empty one, down to the hole depth, where that is
// refused), its settlement computed and its record saved as the window saves
// it; the result file written then reads back to the same holes.
#include <cstdlib>
#include <vector>

#include "cpt/layering.h"
#include "cpt/records.h"
#include "cptchart/chart.h"
#include "hole_run.h"
#include "textio/files.h"

using namespace kv;

namespace {

struct Saved {
  std::string no;
  double layers;
};

constexpr int kMaxSteps = 64;  // holes walked at most, so a run stays short

// The layering as the window's box would take it; false when neither is
// accepted (the window would ask again).
bool layOut(cpt::CptState& s) {
  for (const char* a : {"1", ""}) {
    if (cpt::setLayering(s, a).accepted) {
      cpt::layerMeans(s);
      cptchart::Limit_Chart_Ps(s);
      return true;
    }
  }
  cpt::clearLayering(s);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dat =
      fuzz::put("F.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::drop("F.RLT");
  const std::string rlt = (fuzz::scratch() / "F.RLT").string();

  std::vector<Saved> saved;
  std::string heading, records;
  {
    fuzz::HoleRun run;
    if (!run.open(dat)) return 0;
    for (int step = 0; step < kMaxSteps && run.next(); ++step) {
      try {
        if (!layOut(run.s)) break;
        run.settle({"30", "100", "2"});
        if (cpt::resultRefusal(run.s, heading.empty())) break;
        if (heading.empty()) heading = cpt::resultHeading(run.s);
        records += cpt::resultRecord(run.s);
        saved.push_back({run.s.HoleNo.str(), run.s.LayerCount.num()});
      } catch (const std::exception&) {
        break;  // a number the state cannot take stops the command
      }
    }
  }
  if (saved.empty() || saved.size() >= kMaxSteps) return 0;
  appendToFile(rlt, records, heading);

  // The result file gives back the holes in order, each with its layer count.
  fuzz::HoleRun back;
  if (!back.open(rlt)) std::abort();
  for (const Saved& h : saved) {
    if (!back.next()) std::abort();
    if (Trim(back.s.HoleNo.str()) != Trim(h.no)) std::abort();
    if (back.s.LayerCount.num() != h.layers) std::abort();
  }
  return 0;
}
