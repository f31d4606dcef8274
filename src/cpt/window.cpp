#include "cpt/window.h"

#include <filesystem>

#include "cpt/basic.h"
#include "cpt/layer_picks.h"
#include "cpt/hole_reader.h"
#include "cptchart/chart.h"
#include "cptchart/sheet.h"

namespace kv::cpt {

namespace {

constexpr Rgb kBlue = 0x0000FF, kLightPink = 0xFFE0E8, kPink = 0xFFC0C0, kLightBlue = 0xC0E0FF,
              kMagenta = 0xFF00FF, kCyan = 0x00FFFF, kYellow = 0xFFFF00, kLightGreen = 0x80FF80,
              kGrey = 0xC0C0C0, kFace = 0xD4D0C8;

const Font kFrameFont{"楷体_GB2312", 16.5, true};
const Font kButtonFont{"宋体", 12, true};
const Font kSmallFont{"宋体", 9, true};

constexpr double kButtonW = 36.2, kButtonH = 8.7;

const char* const kSummaryTip = "单击本框的空白处：输出汇总表（菜单“其他选项”→“输出汇总表”同此）";
const char* const kSettlementTip =
    "双击“资料整理”：沉降计算，打开结果文件后可用（菜单“其他选项”→“沉降计算”同此）";
const char* const kSummaryMenuTip = "同单击“命令按钮区”的空白处";
const char* const kSettlementMenuTip = "同双击“资料整理”，打开结果文件后可用";

}  // namespace

CptWindow::CptWindow(Dialogs& d, Canvas& screen, Canvas& printer, std::string programDir)
    : dlg_(d),
      screen_(screen),
      printer_(printer),
      programDir_(std::move(programDir)),
      form_("frmjlct", Unit::Millimetres) {
  build();
  wire();
  form_.observe([this](const Control& c) {
    if (chartAreaChanged && (c.key() == "Frame5" || c.key() == "Frame1"))
      chartAreaChanged(chartAreaRight());
  });
}

CptWindow::~CptWindow() = default;

double CptWindow::chartAreaRight() const {
  const Control& left = form_.at("Frame5");
  return left.visible ? left.geometry.left : -1;
}

void CptWindow::finishPrinting() {
  Finish_Open_Page(s_, printer_, form_.at("chkPaper_A3").checked);
  printer_.endDoc();
}

void CptWindow::build() {
  Form& f = form_;
  f.caption = "静力触探综合成果整理";
  f.font = Font{"MS Sans Serif", 8.25, true};
  f.width = 168.3;
  f.height = 144.2;

  auto add = [&f](Control c) -> Control& { return f.add(std::move(c)); };
  auto ctl = [](std::string name, ControlKind kind, std::string parent, std::string caption,
                Geometry g) {
    return makeControl(kind, std::move(name), std::move(parent), std::move(caption), g);
  };

  // --- menus ---
  auto menu = [&](const std::string& name, const std::string& caption) {
    add(ctl(name, ControlKind::Menu, "", caption, {}));
  };
  auto item = [&](const std::string& name, const std::string& parent, const std::string& caption,
                  bool enabled = true) -> Control& {
    Control& c = add(ctl(name, ControlKind::MenuItem, parent, caption, {}));
    c.enabled = enabled;
    return c;
  };
  menu("mnufile", "文件操作");
  item("mnufile_init_data", "mnufile", "程序初始化");
  item("mnufile_openfile", "mnufile", "打开文件", false);
  item("mnufile_begincalculate", "mnufile", "开始计算、绘图(&B)", false);
  item("mnufile_sep1", "mnufile", "-");
  item("mnufile_beginnext", "mnufile", "进入下一次计算");
  item("mnufile_sep2", "mnufile", "-");
  item("mnufile_exit", "mnufile", "退出系统(&X)");
  menu("mnuoption", "其他选项");
  item("mnuoption_next1", "mnuoption", "待            续");
  item("mnuoption_next2", "mnuoption", "待            续");
  // Visible ways to the two commands that are otherwise found only by
  // clicking where nothing shows a command.
  item("mnuoption_sep1", "mnuoption", "-");
  item("mnuoption_summary", "mnuoption", "输出汇总表").toolTip = kSummaryMenuTip;
  item("mnuoption_settlement", "mnuoption", "沉降计算", false).toolTip = kSettlementMenuTip;
  item("mnuoption_statistics", "mnuoption", "分层统计");
  menu("mnuprinter", "打印机出图");
  item("mnuprinter_setup", "mnuprinter", "打印机设置");
  item("mnuprinter_sent", "mnuprinter", "直接出图到打印机", false);
  item("mnuprinter_preview", "mnuprinter", "打印预览", false);
  item("mnuprinter_export", "mnuprinter", "全部孔输出到PDF…");
  menu("mnuquit", "退出系统(&Q)");
  item("mnuquit_exit", "mnuquit", "退            出");
  menu("mnuhelp", "热线帮助");
  item("mnuhelp_about", "mnuhelp", "关于本软件").shortcut = "F1";
  menu("mnushow_or_hide", "使用菜单命令(&M)");

  // --- Frame5 "钻孔描述", left of Frame1 ---
  const double frame1Left = f.width - 40.4 - 1, frame5Left = frame1Left - 53.1 - 1;
  {
    Control& fr =
        add(ctl("Frame5", ControlKind::Frame, "", "钻孔描述", {frame5Left, 1, 53.1, 106.0}));
    fr.font = kFrameFont;
  }
  {
    // The button is the wider of the two: its caption grows by the hole
    // number sought and "未找到".
    add(ctl("txtgotono", ControlKind::TextBox, "Frame5", "", {2.0, 8.0, 19.0, 6.0}))
        .accessibleName = "要转到的钻孔编号";
    Control& b =
        add(ctl("cmdgotono", ControlKind::Button, "Frame5", "转到此孔", {22.0, 8.0, 29.1, 6.0}));
    b.font = Font{"宋体", 7.5, false};
    b.enabled = false;
  }
  struct Row {
    const char* label;
    const char* caption;
    const char* box;
  };
  const Row rows[] = {{"lblno", "钻孔编号", "txtno"},         {"lblwz", "钻孔位置", "txtwz"},
                      {"lbltm", "钻孔时间", "txttm"},         {"lblbg", "钻孔标高", "txtbg"},
                      {"lblh_deep", "钻孔深度", "txth_deep"}, {"lblkk", "探头系数", "txtkk"},
                      {"Label2", "资料整理", "txtzlzl"},      {"Label3", "资料复核", "txtzlfh"}};
  for (int r = 0; r < 8; ++r) {
    const double top = r < 6 ? 17.0 + 10.0 * r : 79.0 + 10.0 * (r - 6);
    Control& l = add(
        ctl(rows[r].label, ControlKind::Label, "Frame5", rows[r].caption, {2.0, top, 18.0, 6.0}));
    l.foreColor = r < 6 ? kMagenta : kCyan;
    if (r == 6) {
      l.enabled = false;  // the settlement panel opens only from a result file
      l.toolTip = kSettlementTip;
    }
    Control& t = add(ctl(rows[r].box, ControlKind::TextBox, "Frame5", "", {21.0, top, 30.1, 6.0}));
    t.buddy = rows[r].label;
  }

  // --- Frame1 "命令按钮区" at the right edge ---
  {
    Control& fr =
        add(ctl("Frame1", ControlKind::Frame, "", "命令按钮区", {frame1Left, 1, 40.4, 106.0}));
    fr.font = kFrameFont;
    fr.foreColor = kBlue;
    fr.backColor = kLightPink;
    fr.toolTip = kSummaryTip;
  }
  const double bx = (40.4 - kButtonW) / 2;
  auto button = [&](const std::string& name, const std::string& caption, double top, Rgb back,
                    bool enabled) {
    Control& b =
        add(ctl(name, ControlKind::Button, "Frame1", caption, {bx, top, kButtonW, kButtonH}));
    b.font = kButtonFont;
    b.backColor = back;
    b.enabled = enabled;
  };
  auto rule = [&](const std::string& name, double top) {
    add(ctl(name, ControlKind::Line, "Frame1", "", {1.0, top, 38.4, 0.4}));
  };
  button("cmdinit_program", "继续下一次计算", 8.0, kPink, true);
  button("cmdinit_data", "初始化程序", 17.2, kLightBlue, true);
  rule("Frame2", 26.6);
  button("cmdopenfile", "打开数据文件", 27.5, kLightBlue, false);
  button("cmdBegin_calculate", "开始计算、绘图", 36.7, kLightBlue, false);
  button("cmdnext", "显示下一个孔", 45.9, kLightBlue, false);
  button("cmdnext_rlt", "查看下一孔信息", 55.1, kLightBlue, false);
  rule("Frame3", 64.5);
  {
    Control& c = add(ctl("chkprinter_continue", ControlKind::CheckBox, "Frame1", "连续打印",
                         {bx, 65.3, kButtonW, 5.0}));
    c.font = kSmallFont;
    c.backColor = kLightPink;
    c.enabled = false;
    // The longest caption of the frame: a smaller face over the frame's width.
    Control& a = add(ctl("chkPaper_A3", ControlKind::CheckBox, "Frame1", "打印纸为A3竖放默认A4竖放",
                         {1.0, 71.0, 38.4, 8.0}));
    a.font = Font{"宋体", 7, false};
    a.backColor = kLightPink;
  }
  rule("Frame4", 79.9);
  button("cmdsent_to_printer", "打印", 80.8, kPink, false);
  button("cmdexit", "退出(&X)", 90.0, kPink, true);

  // --- the settlement panel, hidden until Label2 is double-clicked ---
  {
    Control& p = add(ctl("SSPAN", ControlKind::Panel, "", "", {101.6, 0, 125.1, 139.7}));
    p.visible = false;
    p.backColor = kFace;
    Control c;
    c.name = "lblTitle";
    c.kind = ControlKind::Label;
    c.parent = "SSPAN";
    c.align = Align::Center;

    c.index = 0;
    c.caption = "沉降计算";
    c.font = Font{"黑体", 26.25, true};
    c.foreColor = kLightGreen;
    c.backColor = kGrey;
    c.geometry = {2.0, 3.0, 121.1, 13.0};
    add(c);
    c.foreColor.reset();
    c.backColor.reset();
    c.index = 1;
    c.caption = "";
    c.font = Font{"楷体_GB2312", 14.25, true};
    c.geometry = {2.0, 19.0, 121.1, 8.0};
    add(c);
    c.index = 2;
    c.font = Font{"楷体_GB2312", 21.75, true};
    c.geometry = {2.0, 30.0, 121.1, 11.0};
    add(c);

    const char* labels[] = {"地基应力扩散角", "承载力要求", "基础宽度"};
    for (int i = 0; i < 3; ++i) {
      Control l = ctl("lblJCCJ", ControlKind::Label, "SSPAN", labels[i],
                      {4.0, 46.0 + 15.0 * i, 62.0, 10.0});
      l.index = i;
      l.font = Font{"隶书", 21.75, true};
      l.foreColor = kYellow;
      add(l);
      Control t =
          ctl("txtJCCJ", ControlKind::TextBox, "SSPAN", "", {68.0, 46.0 + 15.0 * i, 53.0, 10.0});
      t.index = i;
      t.text = "0.000";
      t.font = Font{"宋体", 21.75, true};
      t.buddy = controlKey("lblJCCJ", i);
      add(t);
    }
    Control r = ctl("lblJCCJ", ControlKind::Label, "SSPAN", "", {2.0, 93.0, 121.1, 10.0});
    r.index = 3;
    r.font = Font{"隶书", 21.75, true};
    r.foreColor = kYellow;
    r.align = Align::Center;
    add(r);
    const char* buttons[] = {"继续下一层", "结束处理"};
    for (int i = 0; i < 2; ++i) {
      Control b = ctl("cmdCJJS_next", ControlKind::Button, "SSPAN", buttons[i],
                      {8.0 + 59.1 * i, 112.0, 50.0, 14.0});
      b.index = i;
      b.font = kButtonFont;
      add(b);
    }
  }
}

void CptWindow::wire() {
  Form& f = form_;
  auto on = [this, &f](Event e, const std::string& key, std::function<void()> body) {
    f.on(e, key, [this, body = std::move(body)] { command(body); });
  };
  auto click = [&](const std::string& key, std::function<void()> body) {
    on(Event::Click, key, std::move(body));
  };

  click("cmdinit_data", [this] { Initialise(); });
  click("mnufile_init_data", [this] { Initialise(); });
  click("cmdinit_program", [this] {
    try {
      Read_Basic(s_, programDir_);
    } catch (const ReadError& e) {
      reportRead(e);
    }
    Initialise();
    // The next calculation starts in a maximised window again.
    form_.show();
  });
  click("mnufile_beginnext", [this] { Init_Window(); });
  click("cmdopenfile", [this] { Open_Data_File(); });
  click("mnufile_openfile", [this] { Open_Data_File(); });
  click("cmdBegin_calculate", [this] { Begin_Calculate(); });
  click("mnufile_begincalculate", [this] { Begin_Calculate(); });
  click("cmdnext", [this] {
    if (resultMode())
      Next_Hole();
    else
      Save_Result();
  });
  click("cmdnext_rlt", [this] {
    screen_.cls();
    Next_Hole();
  });
  click("cmdgotono", [this] { Goto_Hole(); });
  click("cmdsent_to_printer", [this] { Print_Command(); });
  click("mnuprinter_sent", [this] { Print_Command(); });
  click("mnuprinter_preview", [this] { Preview_Command(); });
  click("mnuprinter_export", [this] { Export_Command(); });
  click("mnuprinter_setup", [this] {
    // A half-filled A3 page belongs to the printer it was begun on; the next
    // sheet starts a page of its own on whichever printer is chosen.
    Finish_Open_Page(s_, printer_, form_.at("chkPaper_A3").checked);
    dlg_.printDialog(defaultPrintFile());
  });
  click("chkPaper_A3", [this] {
    // The open page was begun under the choice before this click.
    Finish_Open_Page(s_, printer_, !form_.at("chkPaper_A3").checked);
  });
  for (const char* key : {"cmdexit", "mnufile_exit", "mnuquit_exit"})
    click(key, [this] { form_.close(); });
  click("mnuhelp_about", [this] {
    if (showAbout) showAbout();
  });
  click("mnuoption_next1", [] {});
  click("mnuoption_next2", [] {});
  click("mnushow_or_hide", [this] { Show_Or_Hide(); });
  click("mnuoption_summary", [this] { Puthead_Tofile(); });
  click("mnuoption_settlement", [this] { Open_Settlement(); });
  click("mnuoption_statistics", [this] { Show_Layer_Statistics(); });
  // The menu items are enabled whenever their hidden ways are.
  f.observe([this](const Control& c) {
    if (c.key() == "Frame1") form_.setEnabled("mnuoption_summary", c.enabled);
    if (c.key() == "Label2") form_.setEnabled("mnuoption_settlement", c.enabled);
  });
  click("Frame1", [this] { Puthead_Tofile(); });
  on(Event::DblClick, "Label2", [this] { Open_Settlement(); });
  click("cmdCJJS_next(0)", [this] { Compute_Settlement(); });
  click("cmdCJJS_next(1)", [this] { Close_Settlement(); });

  // Description boxes copy the user's edits back into the state.
  auto text = [&](const char* key, Value CptState::*field) {
    on(Event::Change, key, [this, key, field] { s_.*field = Value(form_.at(key).text); });
  };
  auto number = [&](const char* key, Value CptState::*field) {
    on(Event::Change, key, [this, key, field] { s_.*field = Value(Val(form_.at(key).text)); });
  };
  text("txtno", &CptState::HoleNo);
  text("txtwz", &CptState::HoleLocation);
  text("txttm", &CptState::HoleDate);
  text("txtbg", &CptState::HoleElevation);
  number("txth_deep", &CptState::HoleDepth);
  number("txtkk", &CptState::ProbeFactor);
  text("txtzlzl", &CptState::CompiledBy);
  text("txtzlfh", &CptState::CheckedBy);

  on(Event::Change, "txtgotono", [this] {
    const std::string& t = form_.at("txtgotono").text;
    if (UCase(t) != UCase(s_.HoleNo.str())) {
      form_.setEnabled("cmdgotono", true);
      form_.setCaption("cmdgotono", "转到此孔" + t);
    } else {
      form_.setEnabled("cmdgotono", false);
    }
  });

  // Focus entering a settlement input selects its text, so typing replaces it.
  for (int i = 0; i < 3; ++i) {
    const std::string key = controlKey("txtJCCJ", i);
    f.on(Event::GotFocus, key, [this, key] { form_.selectAll(key); });
  }

  f.onResize([this] { command([this] { Window_Resize(); }); });
  f.onClose([this] {
    command([this] { Finish_Open_Page(s_, printer_, form_.at("chkPaper_A3").checked); });
    // A document still being written (a PDF, say) is finished with the window.
    command([this] { printer_.endDoc(); });
    closeDataFile();
  });
}

void CptWindow::command(const std::function<void()>& body) {
  guarded(body, true);
}

bool CptWindow::guarded(const std::function<void()>& body, bool closeFailedData) {
  try {
    body();
    return true;
  } catch (const Stopped&) {
    // Already told.
  } catch (const ReadError& e) {
    // The reading command stops; a data file that failed is closed with it.
    if (closeFailedData && data_ && e.file() == data_->path()) closeDataFile();
    reportRead(e);
  } catch (const WriteError& e) {
    reportWrite(e, "本次内容");
  } catch (const CanvasError& e) {
    dlg_.messageBox(std::string("打印机出错，本页未打完：") + e.what(), "", Buttons::OK,
                    Icon::Warning);
  } catch (const TypeMismatch& e) {
    dlg_.messageBox(std::string("数据不是数字，命令已停止：") + e.what(), "", Buttons::OK,
                    Icon::Warning);
  } catch (const std::exception& e) {
    // A number beyond any the state can hold (a count of 1E300): the command
    // stops, the window stays.
    dlg_.messageBox(std::string("数据超出范围，命令已停止：") + e.what(), "", Buttons::OK,
                    Icon::Warning);
  }
  return false;
}

std::filesystem::path CptWindow::summaryPath() const {
  // A name typed without a folder goes beside the data file, where the
  // engineer's files are; before any data file, into the program folder.
  std::filesystem::path file(s_.SummaryFile);
  if (file.empty() || file.is_absolute()) return file;
  const std::filesystem::path data(s_.DataFile.str());
  const std::filesystem::path base =
      data.empty() ? std::filesystem::path(programDir_) : data.parent_path();
  return (base / file).lexically_normal();
}

void CptWindow::showSummaryPath() {
  std::string tip = kSummaryTip;
  if (s_.SummaryFlag.str() == "Y" && !s_.SummaryFile.empty())
    tip += "\n汇总表文件：" + summaryPath().string();
  form_.setToolTip("Frame1", tip);
}

FileDialogSpec CptWindow::fileDialog(const std::string& title, const std::string& filter,
                                     const std::string& defaultExt) const {
  FileDialogSpec request;
  request.title = title;
  request.filter = filter;
  request.defaultExt = defaultExt;
  request.startDir = programDir_;
  request.helpButton = true;
  return request;
}

void CptWindow::reportRead(const ReadError& e) {
  std::string text = "读文件出错：" + e.file();
  if (e.line() > 0) text += "，第" + std::to_string(e.line()) + "行";
  text += "\r\r" + e.cause();
  dlg_.messageBox(text, "", Buttons::OK, Icon::Warning);
}

void CptWindow::reportWrite(const WriteError& e, const std::string& what) {
  dlg_.messageBox(
      "写文件出错：" + e.file() + "\r\r" + what + "未写入，文件原有内容未受影响。\r" + e.cause(),
      "", Buttons::OK, Icon::Warning);
}

void CptWindow::load() {
  command([this] { Init_Window(); });
}

void CptWindow::Init_Window() {
  screen_.cls();
  form_.maximised = true;
  if (form_.windowChanged) form_.windowChanged();
  form_.setEnabled("cmdinit_data", true);
  form_.setEnabled("cmdexit", true);
  for (const char* key :
       {"cmdopenfile", "cmdBegin_calculate", "cmdnext", "cmdnext_rlt", "cmdsent_to_printer",
        "mnufile_openfile", "mnufile_begincalculate", "mnuprinter_sent", "mnuprinter_preview"})
    form_.setEnabled(key, false);
  try {
    Read_Basic(s_, programDir_);
  } catch (const ReadError& e) {
    reportRead(e);
  }
  Clear_Hole();
}

void CptWindow::Clear_Hole() {
  clearHole(s_);
  layering_ = FileLayering::Unread;

  showHead();
  form_.setText("txtzlzl", s_.CompiledBy.str());
  form_.setText("txtzlfh", s_.CheckedBy.str());
}

void CptWindow::Initialise() {
  closeDataFile();
  form_.setEnabled("cmdopenfile", true);
  for (const char* key : {"cmdBegin_calculate", "cmdnext", "cmdnext_rlt"})
    form_.setEnabled(key, false);
  screen_.cls();
  Clear_Hole();
  form_.setEnabled("mnufile_openfile", true);
  form_.setEnabled("mnufile_begincalculate", false);
  form_.setEnabled("cmdgotono", false);
  form_.setCaption("cmdgotono", "转到此孔");
  form_.setText("txtgotono", "");
}

void CptWindow::Begin_Calculate(Drawing drawing) {
  // Cleared also when nothing is drawn: a message of the layering shows over
  // an empty window, not over another hole's chart.
  screen_.cls();
  picks_.reset();
  if (drawing == Drawing::Unseen) {
    Divide_Layers();
    Limit_Chart_Ps(s_);
  } else {
    if (!resultMode()) {
      const double k = Draw_Preview(s_, screen_, dlg_);
      picks_ = std::make_unique<PreviewPicks>(s_, screen_, k);
      picks_->drawMarks();
    }
    Divide_Layers();
    picks_.reset();
    Draw_Chart(s_, screen_);
    showLayerTips();
  }
  form_.setEnabled("mnuprinter_sent", true);
  form_.setEnabled("mnuprinter_preview", true);
  form_.setEnabled("cmdsent_to_printer", true);
}

void CptWindow::Print_Command() {
  try {
    Print_And_Send(s_, printer_, form_.at("chkPaper_A3").checked);
  } catch (const CanvasError& e) {
    // The hole stays, so the same sheet can be printed again.
    dlg_.messageBox(std::string("打印机出错，本张成果图未打印，也不计入已打印张数：") + e.what(),
                    "", Buttons::OK, Icon::Warning);
    throw Stopped{};
  }
  if (form_.at("chkprinter_continue").checked) Next_Hole();
}

void CptWindow::Preview_Command() {
  // The sheet as the print command would print it now, drawn from a copy of
  // the state: the preview counts no sheet and changes no layer.
  CptState sheet = s_;
  printer_.beginPreview();
  bool prints = false;
  try {
    Print_Sheet(sheet, printer_, form_.at("chkPaper_A3").checked);
    prints = dlg_.printPreview();
  } catch (...) {
    printer_.endPreview();
    throw;
  }
  printer_.endPreview();
  if (prints) Print_Command();
}

void CptWindow::Export_Command() {
  if (!exportSheets) return;
  // The dialogs offer the open result file, then its name with .pdf beside it.
  const std::filesystem::path open = s_.DataFile.str();
  FileDialogSpec source =
      fileDialog("全部孔输出到PDF：选择成果文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT");
  source.mustExist = true;
  if (resultMode() && dataFileOpen()) {
    source.startDir = open.parent_path().string();
    source.startFile = open.string();
  }
  const auto rlt = dlg_.openFile(source);
  if (!rlt) return;
  FileDialogSpec target = fileDialog("全部孔输出到PDF：保存为", "PDF文件(*.pdf)|*.pdf", "pdf");
  target.startDir = std::filesystem::path(*rlt).parent_path().string();
  target.startFile = std::filesystem::path(*rlt).replace_extension(".pdf").string();
  const auto pdf = dlg_.saveFile(target);
  if (!pdf) return;
  std::error_code failed;
  if (std::filesystem::exists(*pdf, failed) &&
      dlg_.messageBox(*pdf + "\r该文件已存在。\r要替换它吗？", "", Buttons::YesNo,
                      Icon::Question) != Answer::Yes)
    return;
  int sheets = 0;
  try {
    sheets = exportSheets(*rlt, *pdf, form_.at("chkPaper_A3").checked);
  } catch (const std::exception& e) {
    dlg_.messageBox(std::string("全部孔输出到PDF未完成，没有生成文件：\r") + e.what(), "",
                    Buttons::OK, Icon::Warning);
    return;
  }
  dlg_.messageBox("已将" + std::to_string(sheets) + "个孔的成果图输出到\r" + *pdf, "", Buttons::OK,
                  Icon::Information);
}

std::string CptWindow::defaultPrintFile() const {
  // The open data or result file's name with .pdf, in its folder.
  const std::string file = s_.DataFile.str();
  if (file.empty()) return {};
  return std::filesystem::path(file).replace_extension(".pdf").string();
}

void CptWindow::Show_Or_Hide() {
  s_.ButtonsShown = !s_.ButtonsShown;
  form_.setVisible("Frame1", s_.ButtonsShown);
  form_.setVisible("Frame5", s_.ButtonsShown);
  form_.setCaption("mnushow_or_hide", s_.ButtonsShown ? "使用菜单命令(&M)" : "使用命令按钮(&T)");
}

void CptWindow::Window_Resize() {
  const Geometry g1 = form_.at("Frame1").geometry, g5 = form_.at("Frame5").geometry;
  const double left1 = form_.width - g1.width - 1;
  form_.move("Frame1", left1, g1.top);
  form_.move("Frame5", left1 - g5.width - 1, g5.top);
  form_.setEnabled("cmdgotono", false);
  form_.setText("txtgotono", "");
}

bool CptWindow::resultMode() const {
  return s_.ResultMode.str() == "Y";
}

}  // namespace kv::cpt
