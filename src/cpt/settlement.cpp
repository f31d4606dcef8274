// The settlement panel: its captions, inputs and messages; the calculation is
// the core's (settle.h).
#include "cpt/basic.h"
#include "cpt/controls.h"
#include "cpt/settle.h"
#include "cpt/window.h"

namespace kv::cpt {

std::string CptWindow::holeLine() const {
  return "静探孔编号：" + st_.HoleNo.str() + "  共分" + Trim(signedForm(st_.LayerCount)) + "层";
}

void CptWindow::Open_Settlement() {
  form_.setEnabled(ctl::Frame1, false);
  form_.setVisible(ctl::SSPAN, true);
  form_.setCaption(ctl::lblTitle[1], holeLine());
  form_.setCaption(ctl::lblTitle[2], "开始处理第1层");
  form_.setCaption(ctl::lblJCCJ[3], "路基沉降量 厘米");
}

void CptWindow::Close_Settlement() {
  form_.setEnabled(ctl::Frame1, true);
  form_.setVisible(ctl::SSPAN, false);
}

void CptWindow::Compute_Settlement() {
  SettlementTable table;
  try {
    table = readSettlementTable(programFile(programDir_, "rjbasic.dat"));
  } catch (const ReadError& e) {
    reportRead(e);
    return;
  }
  SettlementSteps steps;
  steps.beforeLayer = [this] { dialogs_.letEventsRun(); };
  steps.inputs = [this](int layer) {
    form_.setCaption(ctl::lblTitle[1], holeLine());
    form_.setCaption(ctl::lblTitle[2], "完成处理第" + std::to_string(layer) + "层");
    return SettlementInputs{form_.at(ctl::txtJCCJ[0]).text, form_.at(ctl::txtJCCJ[1]).text,
                            form_.at(ctl::txtJCCJ[2]).text};
  };
  const SettlementOutcome outcome = settle(st_, table, steps);
  if (!outcome.stopped.empty()) {
    dialogs_.messageBox(outcome.stopped + "\r\r沉降计算已停止。", "沉降计算", Buttons::OK,
                        Icon::Warning);
    return;
  }
  form_.setCaption(ctl::lblJCCJ[3], settlementCaption(outcome.metres));
}

}  // namespace kv::cpt
