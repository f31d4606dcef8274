// Opening the data or result file and reading its holes, forward only: the
// commands and what they show; the reading itself is the hole file's.
#include "cpt/controls.h"
#include "cpt/hole_file.h"
#include "cpt/window.h"
#include "cptchart/sheet.h"

namespace kv::cpt {

void CptWindow::closeDataFile() {
  if (data_) closedLine_ = data_->line();
  data_.reset();
}

int CptWindow::dataLine() const {
  return data_ ? data_->line() : closedLine_;
}

// Empty lines after the last hole end the file: read as a header they would
// clear the last hole and report a hole that is not there.
bool CptWindow::dataAtEnd() const {
  return !data_ || data_->atEnd();
}

HoleFile& CptWindow::openData() {
  if (!data_) throw ReadError(st_.DataFile.str(), 0, "数据文件已关闭，请重新打开");
  return *data_;
}

void CptWindow::Open_Data_File() {
  FileDialogSpec request = fileDialog(
      "输入数据文件", "原始数据(*.DAT)|*.DAT|最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "DAT");
  request.mustExist = true;
  const auto path = dialogs_.openFile(request);
  if (!path) return;

  // A sheet left open on an A3 page belongs to the file before.
  guarded([this] { cptchart::Finish_Open_Page(st_, printer_, form_.at(ctl::chkPaper_A3).checked); },
          false);

  st_.DataFile = Value(*path);
  form_.setEnabled(ctl::cmdopenfile, false);
  form_.setEnabled(ctl::mnufile_openfile, false);

  // A failing step is reported and the next one runs. A file that failed is
  // closed: its position lies inside a hole, and reading on would take a
  // reading line for the next hole's header.
  auto step = [this](const std::function<void()>& body) { guarded(body, true); };
  closeDataFile();
  step([&] { data_ = std::make_unique<HoleFile>(*path); });
  if (data_) warnIfUtf8(*path);
  if (data_) step([&] { data_->readHeading(st_); });
  if (isResultFileName(*path)) {
    st_.ResultMode = Value("Y");
    form_.setEnabled(ctl::chkprinter_continue, true);
    form_.setCaption(ctl::cmdnext, "显示下一个孔");
    form_.setShortcut(ctl::cmdnext, "");
    form_.setEnabled(ctl::Label2, true);
  } else {
    st_.ResultMode = Value("N");
    form_.setEnabled(ctl::chkprinter_continue, false);
    form_.setCaption(ctl::cmdnext, "保存结果到文件");
    form_.setShortcut(ctl::cmdnext, "Ctrl+S");
  }
  clearChart();
  step([&] { Next_Hole(); });
  form_.setEnabled(ctl::cmdBegin_calculate, true);
  form_.setEnabled(ctl::mnufile_begincalculate, true);
  form_.setEnabled(ctl::cmdgotono, false);
  st_.GotoHoleNo = st_.HoleNo;
  form_.setText(ctl::txtgotono, "");
  st_.SheetCount = 0;
  // On to the command the user needs next: layering the hole just read, or
  // the next hole of a result file, which is charted as it is read.
  const ControlId nextStep[] = {resultMode() ? ControlId(ctl::cmdnext) : ControlId(),
                                ctl::cmdBegin_calculate};
  for (const ControlId& key : nextStep) {
    if (!key.empty() && form_.reachable(key)) {
      form_.requestFocus(key);
      break;
    }
  }
}

void CptWindow::Next_Hole(Drawing drawing) {
  const ControlRef* const buttons[] = {&hole_->next, &hole_->nextRlt, &hole_->print};
  if (dataAtEnd()) {
    for (const ControlRef* b : buttons) form_.setEnabled(*b, false);
    return;
  }
  for (const ControlRef* b : buttons) form_.setEnabled(*b, true);
  const HoleStep step = openData().next(st_);
  // A hole the go-to passes is shown only when something is told of it.
  if (drawing == Drawing::Shown) showHoleHead();
  layeringTold_.clear();
  for (const HoleMessage& m : step.messages) {
    switch (m.kind) {
      case HoleMessage::Kind::Warning:
        showHoleHead();
        dialogs_.messageBox(m.text);
        break;
      case HoleMessage::Kind::ReadFault:
        showHoleHead();
        throw ReadError(m.file, m.line, m.cause);
      default:
        // Told by the calculation, over its cleared chart.
        layeringTold_.push_back(m);
    }
  }
  if (resultMode()) Begin_Calculate(drawing);
}

void CptWindow::showHoleHead() {
  form_.setText(hole_->compiledBy, st_.CompiledBy.str());
  form_.setText(hole_->checkedBy, st_.CheckedBy.str());
  if (!data_) return showHead(st_.HoleDepth, st_.ProbeFactor);
  // The state already holds what the number boxes give back of the header
  // (the hole file's step took it so), and the readings may have changed
  // the factor since: what their handlers set is put back.
  const Value depth = st_.HoleDepth, factor = st_.ProbeFactor;
  showHead(data_->head().depth, data_->head().factor);
  st_.HoleDepth = depth;
  st_.ProbeFactor = factor;
}

void CptWindow::showHead(const Value& depth, const Value& factor) {
  form_.setText(hole_->no, st_.HoleNo.str());
  form_.setText(hole_->location, st_.HoleLocation.str());
  form_.setText(hole_->date, st_.HoleDate.str());
  form_.setText(hole_->elevation, st_.HoleElevation.str());
  form_.setText(hole_->depth, signedForm(depth));
  form_.setText(hole_->factor, signedForm(factor));
}

void CptWindow::Goto_Hole() {
  form_.setEnabled(ctl::cmdgotono, false);
  st_.GotoHoleNo = Value(form_.at(ctl::txtgotono).text);
  const std::string soughtNo = st_.GotoHoleNo.str();
  form_.setCaption(ctl::cmdgotono, "转到此孔" + soughtNo);
  // Only a hole read on the way can match; the search never restarts. Each
  // hole passed is calculated (and its summary line written), but its chart
  // would be cleared unseen, so none is drawn.
  bool found = false;
  // The number as its box shows it, without a copy for every hole passed.
  auto sought = [&](const CptState& s) {
    const Value& no = s.HoleNo;
    return no.isText() ? sameUCase(no.text(), soughtNo) : sameUCase(no.str(), soughtNo);
  };
  // However the search ends, the boxes show the hole it ended on.
  struct ShowAtEnd {
    CptWindow& w;
    bool passed = false;
    ~ShowAtEnd() {
      try {
        if (w.data_) w.data_->passUnless(nullptr);
        if (passed) w.showHoleHead();
      } catch (...) {  // a box left behind is better than no window
      }
    }
  } showAtEnd{*this};
  // A hole passed shows nothing of its readings, so they need not be read:
  // only its summary line (when the table is written) is made of them.
  if (data_ && st_.SummaryFlag.str() != "Y") data_->passUnless(sought);
  do {
    const bool reads = !dataAtEnd();
    showAtEnd.passed |= reads;
    Next_Hole(Drawing::Unseen);
    found = reads && sought(st_);
  } while (!dataAtEnd() && !found);
  if (!found) form_.setCaption(ctl::cmdgotono, "转到此孔" + soughtNo + "未找到");
  clearChart();
}

}  // namespace kv::cpt
