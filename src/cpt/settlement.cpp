// The settlement panel: its captions, inputs and messages; the calculation is
// the core's (settle.h).
#include "cpt/basic.h"
#include "cpt/settle.h"
#include "cpt/window.h"

namespace kv::cpt {

std::string CptWindow::holeLine() const {
  return "静探孔编号：" + s_.HoleNo.str() + "  共分" + Trim(signedForm(s_.LayerCount)) + "层";
}

void CptWindow::Open_Settlement() {
  form_.setEnabled("Frame1", false);
  form_.setVisible("SSPAN", true);
  form_.setCaption("lblTitle(1)", holeLine());
  form_.setCaption("lblTitle(2)", "开始处理第1层");
  form_.setCaption("lblJCCJ(3)", "路基沉降量 厘米");
}

void CptWindow::Close_Settlement() {
  form_.setEnabled("Frame1", true);
  form_.setVisible("SSPAN", false);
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
  steps.beforeLayer = [this] { dlg_.letEventsRun(); };
  steps.inputs = [this](int layer) {
    form_.setCaption("lblTitle(1)", holeLine());
    form_.setCaption("lblTitle(2)", "完成处理第" + std::to_string(layer) + "层");
    return SettlementInputs{form_.at("txtJCCJ(0)").text, form_.at("txtJCCJ(1)").text,
                            form_.at("txtJCCJ(2)").text};
  };
  const SettlementOutcome outcome = settle(s_, table, steps);
  if (!outcome.stopped.empty()) {
    dlg_.messageBox(outcome.stopped + "\r\r沉降计算已停止。", "沉降计算", Buttons::OK,
                    Icon::Warning);
    return;
  }
  form_.setCaption("lblJCCJ(3)", settlementCaption(outcome.metres));
}

}  // namespace kv::cpt
