// A CPT file read hole after hole by the core's hole file, as the window, the
// export and the tools read it, with no window: what the harnesses share.
#pragma once

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "cpt/hole_file.h"
#include "cpt/settle.h"
#include "fuzz_support.h"

namespace kv::fuzz {

// The sample program folder's rjbasic.dat, read once for the process.
const cpt::SettlementTable& settlementTable();

class HoleRun {
 public:
  // Opens path and reads its heading, in result mode for a result file's name;
  // false when it cannot be opened or its heading cannot be read.
  bool open(const std::string& path) {
    cpt::clearHole(s);
    s.DataFile = Value(path);
    s.ResultMode = Value(cpt::isResultFileName(path) ? "Y" : "N");
    try {
      file = std::make_unique<cpt::HoleFile>(path);
      file->readHeading(s);
      return true;
    } catch (const std::exception&) {
      // A read fault or a number the state cannot take, as the window tells.
      file.reset();
      return false;
    }
  }

  // The next hole; false at the end of the file or on a fault that stops the
  // reading (a warning reads on). A step's fault is always its last message.
  bool next() {
    if (!file) return false;
    cpt::HoleStep step;
    try {
      step = file->next(s);
    } catch (const std::exception&) {
      return false;
    }
    for (std::size_t k = 0; k < step.messages.size(); ++k)
      if (step.messages[k].kind == cpt::HoleMessage::Kind::ReadFault &&
          k + 1 != step.messages.size())
        std::abort();
    return step.read && !step.fault();
  }

  // The settlement of the current hole with one set of inputs; a stopped
  // calculation is told, never a number that is not one.
  void settle(const cpt::SettlementInputs& inputs) {
    cpt::SettlementSteps steps;
    steps.beforeLayer = [] {};
    steps.inputs = [&](int) { return inputs; };
    try {
      const cpt::SettlementOutcome o = cpt::settle(s, settlementTable(), steps);
      if (o.stopped.empty() && o.metres != o.metres) std::abort();
    } catch (const std::exception&) {
    }
  }

  cpt::CptState s;
  std::unique_ptr<cpt::HoleFile> file;
};

inline const cpt::SettlementTable& settlementTable() {
  static const cpt::SettlementTable table =
      cpt::readSettlementTable((scratch() / "rjbasic.dat").string());
  return table;
}

}  // namespace kv::fuzz
