// Opening the data or result file and reading its holes, forward only: the
// commands and what they show; the reading itself is the hole reader's.
#include "cpt/controls.h"
#include "cpt/hole_reader.h"
#include "cpt/window.h"
#include "cptchart/sheet.h"

namespace kv::cpt {

namespace {

// The last n characters of a UTF-8 text.
std::string lastChars(const std::string& s, int n) {
  std::size_t pos = s.size();
  while (n > 0 && pos > 0) {
    --pos;
    if ((static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) --n;
  }
  return s.substr(pos);
}

// A number box's change handler reads the box back into the state. A hole read
// after clearHole leaves the state as though the box had shown the empty
// hole's number (cleared) in between: the number the shown text reads as,
// or the number read when that text is the empty hole's (no change in
// between). The text boxes' handlers give back what they were given.
Value shownNumber(const Value& read, const std::string& text, const Value& cleared) {
  return text == signedForm(cleared) ? read : Value(Val(text));
}

}  // namespace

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

HoleReader& CptWindow::openData() {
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
  step([&] { data_ = std::make_unique<HoleReader>(*path); });
  if (data_) warnIfUtf8(*path);
  if (data_) step([&] { data_->readHeading(st_); });
  if (UCase(Trim(lastChars(*path, 3))) == "RLT") {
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
  // The boxes go straight from this hole to the next (Read_Head).
  // Read_Dij sets the readings whole; they are emptied here only when the
  // hole ends before them.
  clearHoleHead(st_);
  layering_ = FileLayering::Unread;
  try {
    Read_Head(drawing);
    Read_Ci();
  } catch (...) {
    clearReadings(st_);
    throw;
  }
  Read_Dij();
  if (resultMode()) Begin_Calculate(drawing);
}

void CptWindow::Read_Head(Drawing drawing) {
  form_.setText(hole_->compiledBy, st_.CompiledBy.str());
  form_.setText(hole_->checkedBy, st_.CheckedBy.str());
  std::optional<std::string> warning;
  // The boxes show what was read, also of a header that failed on its depth.
  auto show = [&] {
    if (drawing == Drawing::Unseen)
      keepHeadUnshown();
    else
      showHead(AfterClear::Yes);
  };
  try {
    warning = readHead(openData(), st_);
  } catch (...) {
    show();
    throw;
  }
  show();
  if (warning) dialogs_.messageBox(*warning);
}

// What showHead(AfterClear::Yes) leaves in the state, without showing it.
void CptWindow::keepHeadUnshown() {
  auto keep = [this](Value CptState::*field, const Value& cleared) {
    Value read = st_.*field;
    // A number its text reads back as is what the box would give back;
    // the text is then formed only when the box is shown.
    if (!(read.kind() == Value::Kind::Double && generalFormReadsBack(read.num())))
      st_.*field = shownNumber(read, signedForm(read), cleared);
    return read;
  };
  unshownHead_ =
      UnshownHead{keep(&CptState::HoleDepth, Value(0)), keep(&CptState::ProbeFactor, Value(1))};
}

// The boxes of the hole the state holds; the state already holds what they
// give back, so no change handler runs.
void CptWindow::showUnshownHead() {
  if (!unshownHead_) return;
  const UnshownHead head = std::move(*unshownHead_);
  unshownHead_.reset();
  form_.setShownText(hole_->no, st_.HoleNo.str());
  form_.setShownText(hole_->location, st_.HoleLocation.str());
  form_.setShownText(hole_->date, st_.HoleDate.str());
  form_.setShownText(hole_->elevation, st_.HoleElevation.str());
  form_.setShownText(hole_->depth, signedForm(head.depth));
  form_.setShownText(hole_->factor, signedForm(head.factor));
}

void CptWindow::showHead(AfterClear afterClear) {
  unshownHead_.reset();
  form_.setText(hole_->no, st_.HoleNo.str());
  form_.setText(hole_->location, st_.HoleLocation.str());
  form_.setText(hole_->date, st_.HoleDate.str());
  form_.setText(hole_->elevation, st_.HoleElevation.str());
  // The empty hole's numbers, as clearHole leaves them.
  const bool cleared = afterClear == AfterClear::Yes;
  showNumber(hole_->depth, &CptState::HoleDepth, cleared ? std::optional(Value(0)) : std::nullopt);
  showNumber(hole_->factor, &CptState::ProbeFactor,
             cleared ? std::optional(Value(1)) : std::nullopt);
}

// A box that already shows the text runs no handler; after clearHole the
// state is set as shownNumber says, whether it ran or not.
void CptWindow::showNumber(const ControlRef& box, Value CptState::*field,
                           const std::optional<Value>& cleared) {
  const Value read = st_.*field;
  const std::string text = signedForm(read);
  form_.setText(box, text);
  if (cleared) st_.*field = shownNumber(read, text, *cleared);
}

void CptWindow::Read_Ci() {
  if (const auto warning = readCorrections(openData(), st_)) dialogs_.messageBox(*warning);
}

void CptWindow::Read_Dij() {
  readReadings(openData(), st_);
}

void CptWindow::Goto_Hole() {
  form_.setEnabled(ctl::cmdgotono, false);
  st_.GotoHoleNo = Value(form_.at(ctl::txtgotono).text);
  const std::string sought = st_.GotoHoleNo.str();
  form_.setCaption(ctl::cmdgotono, "转到此孔" + sought);
  // Only a hole read on the way can match; the search never restarts. Each
  // hole passed is calculated (and its summary line written), but its chart
  // would be cleared unseen, so none is drawn.
  bool found = false;
  // However the search ends, the boxes show the hole it ended on.
  struct ShowAtEnd {
    CptWindow& w;
    ~ShowAtEnd() {
      try {
        w.showUnshownHead();
      } catch (...) {  // a box left behind is better than no window
      }
    }
  } showAtEnd{*this};
  do {
    const bool reads = !dataAtEnd();
    Next_Hole(Drawing::Unseen);
    // The number as its box shows it, without a copy for every hole passed.
    const Value& no = st_.HoleNo;
    found = reads && (no.isText() ? sameUCase(no.text(), sought) : sameUCase(no.str(), sought));
  } while (!dataAtEnd() && !found);
  if (!found) form_.setCaption(ctl::cmdgotono, "转到此孔" + sought + "未找到");
  clearChart();
}

}  // namespace kv::cpt
