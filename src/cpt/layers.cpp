// Layering and layer means, the summary table and the result file: the
// commands, their dialogs and files; the parse, checks, means and records are
// the core's (layering.h, records.h).
#include <filesystem>

#include "cpt/controls.h"
#include "cpt/layering.h"
#include "cpt/records.h"
#include "cpt/window.h"

namespace kv::cpt {

// Appending to the data file being read would put foreign lines into the raw
// data and feed them back to the reader.
bool CptWindow::isDataFile(const std::string& path) const {
  std::error_code failed;
  return data_ && std::filesystem::equivalent(path, st_.DataFile.str(), failed);
}

void CptWindow::Divide_Layers() {
  if (resultMode()) {
    // A hole of the file calculated again keeps the layering its line gave;
    // reading another line would take the next hole's header for it.
    if (openData().layering() == HoleFile::Layering::Unread) {
      if (!dataAtEnd()) form_.setEnabled(hole_->next, true);
      layeringTold_ = openData().takeLayering(st_).messages;
    }
    const std::vector<HoleMessage> told = std::move(layeringTold_);
    layeringTold_.clear();
    if (!told.empty()) showHoleHead();
    for (const HoleMessage& m : told) {
      if (m.kind == HoleMessage::Kind::ReadFault) throw ReadError(m.file, m.line, m.cause);
      dialogs_.messageBox(m.text, m.title);
    }
    // A hole whose layering line was refused has no layers and no summary
    // line, however often it is calculated.
    // The step that took the line has set the layer means.
    if (openData().layering() == HoleFile::Layering::Rejected) return;
    Write_Summary();
    return;
  }
  for (bool asking = true; asking;) {
    if (!dataAtEnd()) form_.setEnabled(hole_->next, true);
    st_.LineBuffer = Value(Trim(layeringBox("请输入总层数 JJ\r及各层深度 Ｈ(1...JJ)\r\r默认分一层",
                                            "分层情况输入框---按Ps值")));
    const std::string& line = st_.LineBuffer.text();
    // Nothing typed is one layer down to the hole depth.
    const bool defaulted = line.empty();
    const LayeringCheck c = setLayering(st_, line);
    if (c.extraOutOfOrder)
      dialogs_.messageBox(kLayerOrderFault + std::string(kAskAgain), "分层深度输入错误");
    if (c.accepted) {
      asking = false;
    } else if (defaulted) {
      // The one layer down to the hole depth that an empty answer gives can
      // itself be refused (a depth of 0 or below, or one typed beyond 14.0 m);
      // asking again would leave a cancelling user no way out, so the
      // calculation stops.
      dialogs_.messageBox(c.fault + "\r\r默认分一层到钻孔深度" + Trim(signedForm(st_.HoleDepth)) +
                              "米不成立，本次计算已停止。",
                          c.title);
      st_.LayerCount = Value(0);  // no layering the chart or a saved file could use
      throw Stopped{};
    } else {
      dialogs_.messageBox(c.fault + kAskAgain, c.title);
    }
  }
  layerMeans(st_);
  Write_Summary();
}

void CptWindow::Write_Summary() {
  if (st_.SummaryFlag.str() != "Y") return;
  const std::string line = summaryRecord(st_);
  if (st_.SummaryFile.empty()) {
    dialogs_.messageBox("汇总表文件名为空，本孔未写入汇总表。", "", Buttons::OK, Icon::Warning);
    return;
  }
  const std::filesystem::path file = summaryPath();
  showSummaryPath();
  if (isDataFile(file.string())) {
    dialogs_.messageBox(
        "汇总表文件不能是正在读取的数据文件：" + file.string() + "\r\r本孔的汇总表行未写入。", "",
        Buttons::OK, Icon::Warning);
    return;
  }
  try {
    appendToFile(file.string(), line);
  } catch (const WriteError& e) {
    // The layering stands; the calculation goes on to the chart.
    reportWrite(e, "本孔的汇总表行");
  }
}

void CptWindow::Puthead_Tofile() {
  st_.SummaryFile = Trim(dialogs_.inputBox("输出汇总表文件名", "汇总表文件名称", ""));
  const Answer a = dialogs_.messageBox("输出到汇总表吗?", "确认输出汇总表", Buttons::YesNo);
  st_.SummaryFlag = Value(a == Answer::Yes ? "Y" : "N");
  showSummaryPath();
}

void CptWindow::Save_Result() {
  FileDialogSpec request =
      fileDialog("输出数据文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT");
  request.createPrompt = true;
  const auto path = dialogs_.saveFile(request);
  if (!path) return;
  if (isDataFile(*path)) {
    dialogs_.messageBox("结果文件不能是正在读取的数据文件：" + *path + "\r\r本孔的结果未写入。", "",
                        Buttons::OK, Icon::Warning);
    return;
  }
  // Only a new (empty) file takes this file's heading; one that has its own
  // keeps it, whatever this heading holds.
  const bool withHeading = fileLength(*path) == 0;
  if (const auto refusal = resultRefusal(st_, withHeading)) {
    dialogs_.messageBox(*refusal, "", Buttons::OK, Icon::Warning);
    return;
  }
  try {
    appendToFile(*path, resultRecord(st_), resultHeading(st_));
  } catch (const WriteError& e) {
    reportWrite(e, "本孔的结果");
  }
}

}  // namespace kv::cpt
