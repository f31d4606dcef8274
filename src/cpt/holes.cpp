// Opening the data or result file and reading its holes, forward only.
#include "cpt/split.h"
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

}  // namespace

void CptWindow::closeDataFile() {
  data_.reset();
}

// Empty lines after the last hole end the file: read as a header they would
// clear the last hole and report a hole that is not there.
bool CptWindow::dataAtEnd() const {
  return !data_ || data_->onlyLineEndsLeft();
}

std::string CptWindow::readDataLine() {
  if (!data_) throw ReadError(s_.DataFile.str(), 0, "数据文件已关闭，请重新打开");
  bufferLine_ = data_->line();
  return data_->readLine();
}

void CptWindow::Open_Data_File() {
  FileDialogSpec request = fileDialog(
      "输入数据文件", "原始数据(*.DAT)|*.DAT|最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "DAT");
  request.mustExist = true;
  const auto path = dlg_.openFile(request);
  if (!path) return;

  // A sheet left open on an A3 page belongs to the file before.
  guarded([this] { Finish_Open_Page(s_, printer_, form_.at("chkPaper_A3").checked); }, false);

  s_.DataFile = Value(*path);
  form_.setEnabled("cmdopenfile", false);
  form_.setEnabled("mnufile_openfile", false);

  // A failing step is reported and the next one runs. A file that failed is
  // closed: its position lies inside a hole, and reading on would take a
  // reading line for the next hole's header.
  auto step = [this](const std::function<void()>& body) { guarded(body, true); };
  closeDataFile();
  step([&] { data_ = std::make_unique<TextReader>(*path); });
  if (data_) {
    step([&] {
      s_.DataTitle = data_->readValue();
      s_.CompiledBy = data_->readValue();
      s_.CheckedBy = data_->readValue();
    });
  }
  if (UCase(Trim(lastChars(*path, 3))) == "RLT") {
    s_.ResultMode = Value("Y");
    form_.setEnabled("chkprinter_continue", true);
    form_.setCaption("cmdnext", "显示下一个孔");
    form_.setEnabled("Label2", true);
  } else {
    s_.ResultMode = Value("N");
    form_.setEnabled("chkprinter_continue", false);
    form_.setCaption("cmdnext", "保存结果到文件");
  }
  screen_.cls();
  step([&] { Next_Hole(); });
  form_.setEnabled("cmdBegin_calculate", true);
  form_.setEnabled("mnufile_begincalculate", true);
  form_.setEnabled("cmdgotono", false);
  s_.GotoHoleNo = s_.HoleNo;
  form_.setText("txtgotono", "");
  s_.SheetCount = 0;
}

void CptWindow::Next_Hole() {
  const char* buttons[] = {"cmdnext", "cmdnext_rlt", "cmdsent_to_printer"};
  if (dataAtEnd()) {
    for (const char* b : buttons) form_.setEnabled(b, false);
    return;
  }
  for (const char* b : buttons) form_.setEnabled(b, true);
  Clear_Hole();
  Read_Head();
  Read_Ci();
  Read_Dij();
  if (resultMode()) Begin_Calculate();
}

void CptWindow::Read_Head() {
  form_.setText("txtzlzl", s_.CompiledBy.str());
  form_.setText("txtzlfh", s_.CheckedBy.str());
  s_.LineBuffer = Value(readDataLine());
  const std::string line = s_.LineBuffer.str();
  FieldSplitter fields(line);
  // Fields 1 to 4 are texts, each mirrored in its box.
  const struct {
    Value CptState::*field;
    const char* box;
  } texts[] = {{&CptState::HoleNo, "txtno"},
               {&CptState::HoleLocation, "txtwz"},
               {&CptState::HoleDate, "txttm"},
               {&CptState::HoleElevation, "txtbg"}};
  int count = 0;
  while (!fields.empty()) {
    const std::string_view field = fields.next();
    ++count;
    if (count <= 4) {
      s_.*texts[count - 1].field = Value(Trim(field));
      form_.setText(texts[count - 1].box, (s_.*texts[count - 1].field).str());
    } else if (count == 5) {
      // Deeper holes do not fit the readings (PsSeries ends at 14.0 m).
      const double depth = Val(field);
      if (depth > kMaxTenths / 10.0)
        throw ReadError(data_->path(), bufferLine_,
                        "钻孔深度" + clipForMessage(Trim(field)) + "米超过14.0米，本孔未读入");
      s_.HoleDepth = Value(depth);
      form_.setText("txth_deep", signedForm(s_.HoleDepth));
    } else if (count == 6) {
      s_.ProbeFactor = Value(Val(Trim(field)));
      form_.setText("txtkk", signedForm(s_.ProbeFactor));
    } else if (count == 7) {
      s_.ResultMode = Value(UCase(Trim(field)));
    }
  }
  if (count < 6) dlg_.messageBox("孔位描述不准确，退出  ．．．in unit------head");
}

void CptWindow::Read_Ci() {
  s_.MeterCount = Value(Int(s_.HoleDepth.num() + 1));
  const std::string line = readDataLine();
  FieldSplitter fields(line);
  int k = 0;
  while (!fields.empty()) {
    const std::string_view field = fields.next();
    if (++k > kMaxCorrections)
      throw ReadError(data_->path(), bufferLine_, "修正值超过20个，本孔读数未读入");
    s_.ReadingCorrection[k] = Value(Val(Trim(field)));
  }
  if (k < s_.MeterCount.num()) dlg_.messageBox("数据不够....in unit---ci");
}

void CptWindow::Read_Dij() {
  if (s_.ProbeFactor.num() == 0) s_.ProbeFactor = Value(1);
  const double depth = s_.HoleDepth.num();
  const double factor = s_.ProbeFactor.num();
  const double meters = s_.MeterCount.num();
  for (int i = 0; i <= meters; ++i) {
    if (i >= depth) break;
    if (i > kMaxMetres) throw ReadError(data_->path(), bufferLine_, "钻孔深度超过14.0米");
    const std::string line = readDataLine();
    s_.LineBuffer = Value(line);
    FieldSplitter fields(line);
    const float step = static_cast<float>(s_.ReadingCorrection[i + 1].num() / 10);
    // The depth sum is formed wider than double: in plain double 2 + 0.1 x 3
    // equals 2.3, and at depth 2.3 the fourth value of the line would be taken.
    for (int j = 0; static_cast<long double>(0.1) * j + i <= depth && !fields.empty();) {
      ++j;
      if (j > kMaxReadings)
        throw ReadError(data_->path(), bufferLine_, "第" + std::to_string(i) + "米的读数超过10个");
      const double reading = factor * Val(Trim(fields.next()));
      s_.Reading[i][j] = Value(reading);
      const float js = static_cast<float>(j) * step;
      s_.PsSeries[10 * i + j] = Value(Int(reading - static_cast<double>(js) + 0.5));
    }
    s_.LineBuffer = Value(std::string(fields.rest()));
  }
}

void CptWindow::Goto_Hole() {
  form_.setEnabled("cmdgotono", false);
  s_.GotoHoleNo = Value(form_.at("txtgotono").text);
  const std::string sought = s_.GotoHoleNo.str();
  form_.setCaption("cmdgotono", "转到此孔" + sought);
  // Only a hole read on the way can match; the search never restarts.
  bool found = false;
  do {
    const bool reads = !dataAtEnd();
    Next_Hole();
    found = reads && UCase(s_.HoleNo.str()) == UCase(sought);
  } while (!dataAtEnd() && !found);
  if (!found) form_.setCaption("cmdgotono", "转到此孔" + sought + "未找到");
  screen_.cls();
}

}  // namespace kv::cpt
