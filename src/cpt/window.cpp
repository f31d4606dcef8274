/*
 * Builds the CPT window as a Form and carries out its commands. The constructor declares the
 * controls from one table, looks up those each hole sets, then ties events to procedures; handlers
 * work on the shared state `st_`, the open file `data_` and the two canvases. Event bodies run
 * through `command`, where a failure becomes a message and the window goes on. The commands have
 * an order kept by enabling and disabling controls: Initialise makes opening a file possible, and
 * a finished Begin_Calculate makes printing possible. Result mode, read from the state, decides
 * whether a calculation starts with a preview and what `cmdnext` does.
 */
#include "cpt/window.h"

#include <filesystem>

#include "cpt/basic.h"
#include "cpt/controls.h"
#include "cpt/hole_reader.h"
#include "cpt/layer_picks.h"
#include "cptchart/chart.h"
#include "cptchart/sheet.h"
#include "textio/encoding.h"

namespace kv::cpt {

namespace {

// Red stands in the high byte and blue in the low one, as kBlue 0x0000FF and kYellow 0xFFFF00
// show.
constexpr Rgb kBlue = 0x0000FF, kLightPink = 0xFFE0E8, kPink = 0xFFC0C0, kLightBlue = 0xC0E0FF,
              kMagenta = 0xFF00FF, kCyan = 0x00FFFF, kYellow = 0xFFFF00, kLightGreen = 0x80FF80,
              kGrey = 0xC0C0C0, kFace = 0xD4D0C8;

const Font kFrameFont{"楷体_GB2312", 16.5, true};
const Font kButtonFont{"宋体", 12, true};
const Font kSmallFont{"宋体", 9, true};

// In millimetres, like the form. The width must stay below the 40.4 of Frame1, in which the
// buttons are centred.
constexpr double kButtonW = 36.2, kButtonH = 8.7;

const char* const kSummaryTip = "单击本框的空白处：输出汇总表（菜单“其他选项”→“输出汇总表”同此）";
const char* const kSettlementTip =
    "双击“资料整理”：沉降计算，打开结果文件后可用（菜单“其他选项”→“沉降计算”同此）";
const char* const kSummaryMenuTip = "同单击“命令按钮区”的空白处";
const char* const kSettlementMenuTip = "同双击“资料整理”，打开结果文件后可用";

// The rows of Frame5's description: label and box.
struct DescriptionRow {
  Key<ControlKind::Label> label;
  const char* caption;
  Key<ControlKind::TextBox> box;
};
// The order counts: the first six rows form the upper block and the last two the lower one, with a
// colour of their own. Both loops over this table run to a fixed 8 and split at 6, so a row added
// or moved here needs those numbers changed too.
const DescriptionRow kDescription[] = {
    {ctl::lblno, "钻孔编号", ctl::txtno},         {ctl::lblwz, "钻孔位置", ctl::txtwz},
    {ctl::lbltm, "钻孔时间", ctl::txttm},         {ctl::lblbg, "钻孔标高", ctl::txtbg},
    {ctl::lblh_deep, "钻孔深度", ctl::txth_deep}, {ctl::lblkk, "探头系数", ctl::txtkk},
    {ctl::Label2, "资料整理", ctl::txtzlzl},      {ctl::Label3, "资料复核", ctl::txtzlfh},
};

// The window's controls in their order (the tab order). Frame5 stands left
// of Frame1, Frame1 at the right edge of a window `width` wide.
std::vector<ControlRow> controlTable(double width) {
  using namespace ctl;
  // Placed from the right edge inwards with gaps of 1. For the starting width of 168.3 this gives
  // 168.3 - 40.4 - 1 = 126.9 for Frame1 and 126.9 - 53.1 - 1 = 72.8 for Frame5. Window_Resize
  // repeats the same rule, so the two must change together.
  const double frame1Left = width - 40.4 - 1, frame5Left = frame1Left - 53.1 - 1;
  // Centres a button in the frame: (40.4 - 36.2) / 2 = 2.1 on either side.
  const double bx = (40.4 - kButtonW) / 2;
  auto button = [&](Key<K::Button> key, const char* caption, double top) {
    return ControlRow(key, Frame1, caption, {bx, top, kButtonW, kButtonH});
  };
  auto rule = [&](Key<K::Line> key, double top) {
    return ControlRow(key, Frame1, "", {1.0, top, 38.4, 0.4});
  };
  // Each parent stands before its children. An entry put in the middle moves the tab order of
  // those after it, which is why the description rows and Frame1 are appended in separate steps
  // below.
  std::vector<ControlRow> t = {
      {mnufile, {}, "文件操作"},
      {mnufile_init_data, mnufile, "程序初始化"},
      {mnufile_openfile, mnufile, "打开文件"},
      {mnufile_begincalculate, mnufile, "开始计算、绘图(&B)"},
      {mnufile_sep1, mnufile, "-"},
      {mnufile_beginnext, mnufile, "进入下一次计算"},
      {mnufile_sep2, mnufile, "-"},
      {mnufile_exit, mnufile, "退出系统(&X)"},
      {mnuoption, {}, "其他选项"},
      {mnuoption_next1, mnuoption, "待            续"},
      {mnuoption_next2, mnuoption, "待            续"},
      // Visible ways to the two commands that are otherwise found only by
      // clicking where nothing shows a command.
      {mnuoption_sep1, mnuoption, "-"},
      {mnuoption_summary, mnuoption, "输出汇总表"},
      {mnuoption_settlement, mnuoption, "沉降计算"},
      {mnuoption_statistics, mnuoption, "分层统计"},
      {mnuoption_site, mnuoption, "场地分层与统计…"},
      {mnuoption_profile, mnuoption, "剖面图…"},
      {mnuprinter, {}, "打印机出图"},
      {mnuprinter_setup, mnuprinter, "打印机设置"},
      {mnuprinter_sent, mnuprinter, "直接出图到打印机"},
      {mnuprinter_preview, mnuprinter, "打印预览"},
      {mnuprinter_export, mnuprinter, "全部孔输出到PDF…"},
      {mnuquit, {}, "退出系统(&Q)"},
      {mnuquit_exit, mnuquit, "退            出"},
      {mnuhelp, {}, "热线帮助"},
      {mnuhelp_about, mnuhelp, "关于本软件"},
      {mnushow_or_hide, {}, "使用菜单命令(&M)"},

      {Frame5, {}, "钻孔描述", {frame5Left, 1, 53.1, 106.0}},
      // The button is the wider of the two: its caption grows by the hole
      // number sought and "未找到".
      {txtgotono, Frame5, "", {2.0, 8.0, 19.0, 6.0}},
      {cmdgotono, Frame5, "转到此孔", {22.0, 8.0, 29.1, 6.0}},
  };
  for (int r = 0; r < 8; ++r) {
    // Rows 0 to 5 stand at 17, 27, ... 67, rows 6 and 7 at 79 and 89: the step from 67 to 79 is 2
    // wider and sets the two names apart.
    const double top = r < 6 ? 17.0 + 10.0 * r : 79.0 + 10.0 * (r - 6);
    t.push_back({kDescription[r].label, Frame5, kDescription[r].caption, {2.0, top, 18.0, 6.0}});
    t.push_back({kDescription[r].box, Frame5, "", {21.0, top, 30.1, 6.0}});
  }
  t.insert(t.end(), {
                        {Frame1, {}, "命令按钮区", {frame1Left, 1, 40.4, 106.0}},
                        button(cmdinit_program, "继续下一次计算", 8.0),
                        button(cmdinit_data, "初始化程序", 17.2),
                        rule(Frame2, 26.6),
                        button(cmdopenfile, "打开数据文件", 27.5),
                        button(cmdBegin_calculate, "开始计算、绘图", 36.7),
                        button(cmdnext, "显示下一个孔", 45.9),
                        button(cmdnext_rlt, "查看下一孔信息", 55.1),
                        rule(Frame3, 64.5),
                        {chkprinter_continue, Frame1, "连续打印", {bx, 65.3, kButtonW, 5.0}},
                        // The longest caption of the frame: a smaller face over
                        // the frame's width.
                        {chkPaper_A3, Frame1, "打印纸为A3竖放默认A4竖放", {1.0, 71.0, 38.4, 8.0}},
                        rule(Frame4, 79.9),
                        button(cmdsent_to_printer, "打印", 80.8),
                        button(cmdexit, "退出(&X)", 90.0),

                        // The settlement panel, hidden until Label2 is double-clicked.
                        {SSPAN, {}, "", {101.6, 0, 125.1, 139.7}},
                        {lblTitle[0], SSPAN, "沉降计算", {2.0, 3.0, 121.1, 13.0}},
                        {lblTitle[1], SSPAN, "", {2.0, 19.0, 121.1, 8.0}},
                        {lblTitle[2], SSPAN, "", {2.0, 30.0, 121.1, 11.0}},
                    });
  const char* inputs[] = {"地基应力扩散角", "承载力要求", "基础宽度"};
  // The three inputs stand at 46, 61 and 76. The fourth label, at 93, has no box beside it and
  // takes the panel's width.
  for (int i = 0; i < 3; ++i) {
    t.push_back({lblJCCJ[i], SSPAN, inputs[i], {4.0, 46.0 + 15.0 * i, 62.0, 10.0}});
    t.push_back({txtJCCJ[i], SSPAN, "", {68.0, 46.0 + 15.0 * i, 53.0, 10.0}});
  }
  t.insert(t.end(), {
                        {lblJCCJ[3], SSPAN, "", {2.0, 93.0, 121.1, 10.0}},
                        {cmdCJJS_next[0], SSPAN, "继续下一层", {8.0, 112.0, 50.0, 14.0}},
                        {cmdCJJS_next[1], SSPAN, "结束处理", {8.0 + 59.1, 112.0, 50.0, 14.0}},
                    });
  return t;
}

}  // namespace

// The dialogs and both canvases are kept by reference and must outlive the window. The handlers
// capture `this`, so the window has to stay where it was built; its reference members and declared
// destructor keep it from being copied or moved.
CptWindow::CptWindow(Dialogs& d, Canvas& screen, Canvas& printer, std::string programDir)
    : dialogs_(d),
      screen_(screen),
      printer_(printer),
      programDir_(std::move(programDir)),
      form_("frmjlct", Unit::Millimetres) {
  // This must come first: HoleControls and wireHandlers both look controls up with find, and the
  // table has to be declared by then.
  declareControls();
  hole_.emplace(form_);
  wireHandlers();
  // chartAreaChanged is tested at each notice, not here, since it is set only after construction.
  // The edge is read afresh each time, so when both frames move in turn the last notice gives the
  // final value.
  form_.observe([this](const Control& c) {
    if (chartAreaChanged && (c.is(ctl::Frame5) || c.is(ctl::Frame1)))
      chartAreaChanged(chartAreaRight());
  });
}

// Defined here and not in the header, where PreviewPicks is only declared: destroying the
// unique_ptr to it needs the complete type.
CptWindow::~CptWindow() = default;

CptWindow::HoleControls::HoleControls(Form& f)
    : no(f.find(ctl::txtno)),
      location(f.find(ctl::txtwz)),
      date(f.find(ctl::txttm)),
      elevation(f.find(ctl::txtbg)),
      depth(f.find(ctl::txth_deep)),
      factor(f.find(ctl::txtkk)),
      compiledBy(f.find(ctl::txtzlzl)),
      checkedBy(f.find(ctl::txtzlfh)),
      next(f.find(ctl::cmdnext)),
      nextRlt(f.find(ctl::cmdnext_rlt)),
      print(f.find(ctl::cmdsent_to_printer)),
      printMenu(f.find(ctl::mnuprinter_sent)),
      previewMenu(f.find(ctl::mnuprinter_preview)) {}

// Frame5 alone is asked because it stands left of Frame1. That holds as long as both are shown and
// hidden together, as Show_Or_Hide does.
double CptWindow::chartAreaRight() const {
  const Control& left = form_.at(ctl::Frame5);
  return left.visible ? left.geometry.left : -1;
}

// The open page is finished before endDoc, since it belongs to the document that endDoc ends.
// Nothing is caught here, so the caller has to deal with a CanvasError.
void CptWindow::finishPrinting() {
  cptchart::Finish_Open_Page(st_, printer_, form_.at(ctl::chkPaper_A3).checked);
  printer_.endDoc();
}

// Sets the starting look and state directly on the controls. It runs before any handler is tied,
// so starting texts such as "0.000" reach no handler of this window.
void CptWindow::declareControls() {
  Form& f = form_;
  f.caption = "静力触探综合成果整理";
  f.surfaceName = "静力触探成果图";
  f.font = Font{"MS Sans Serif", 8.25, true};
  // Set before the table is built, because the frames are placed from this width.
  f.width = 168.3;
  f.height = 144.2;
  f.declare(controlTable(f.width));

  // These commands have nothing to work on yet: opening waits for Initialise, the others for a
  // file or a calculated hole.
  for (const auto& off : {ctl::mnufile_openfile, ctl::mnufile_begincalculate,
                          ctl::mnuoption_settlement, ctl::mnuprinter_sent, ctl::mnuprinter_preview})
    f.edit(off).enabled = false;
  f.edit(ctl::mnuoption_summary).toolTip = kSummaryMenuTip;
  f.edit(ctl::mnuoption_settlement).toolTip = kSettlementMenuTip;
  f.edit(ctl::mnuhelp_about).shortcut = "F1";
  // Every menu and item opens from the keyboard; the commands repeated for
  // hole after hole have a key combination of their own.
  struct MenuKey {
    ControlId key;
    char mnemonic;
    const char* shortcut;
  };
  // A letter has to be unique only among the entries of one menu: O serves both mnuoption in the
  // bar and mnufile_openfile inside a menu. Entries with a letter after "&" in their caption are
  // left out but take up that letter, as B and X do in mnufile.
  const MenuKey menuKeys[] = {
      {ctl::mnufile, 'F', ""},
      {ctl::mnufile_init_data, 'I', ""},
      {ctl::mnufile_openfile, 'O', "Ctrl+O"},
      {ctl::mnufile_beginnext, 'N', ""},
      {ctl::mnuoption, 'O', ""},
      {ctl::mnuoption_next1, 'A', ""},
      {ctl::mnuoption_next2, 'B', ""},
      {ctl::mnuoption_summary, 'H', ""},
      {ctl::mnuoption_settlement, 'C', ""},
      {ctl::mnuoption_statistics, 'F', ""},
      {ctl::mnuoption_site, 'L', ""},
      {ctl::mnuoption_profile, 'M', ""},
      {ctl::mnuprinter, 'P', ""},
      {ctl::mnuprinter_setup, 'S', ""},
      {ctl::mnuprinter_sent, 'P', "Ctrl+P"},
      {ctl::mnuprinter_preview, 'V', "Ctrl+Shift+P"},
      {ctl::mnuprinter_export, 'E', "Ctrl+E"},
      {ctl::mnuquit_exit, 'X', ""},
      {ctl::mnuhelp, 'H', ""},
      {ctl::mnuhelp_about, 'A', "F1"},
  };
  for (const MenuKey& m : menuKeys) {
    Control& item = f.edit(m.key);
    item.mnemonic = m.mnemonic;
    // An empty entry clears the shortcut, so mnuhelp_about must carry F1 in the table although it
    // was given above.
    item.shortcut = m.shortcut;
  }
  // Return in the go-to box goes to the hole typed.
  f.edit(ctl::txtgotono).enterKey = ctl::cmdgotono.str();
  f.edit(ctl::SSPAN).keepsTab = true;

  f.edit(ctl::Frame5).font = kFrameFont;
  f.edit(ctl::txtgotono).accessibleName = "要转到的钻孔编号";
  Control& go = f.edit(ctl::cmdgotono);
  go.font = Font{"宋体", 7.5, false};
  // The button wakes up when the Change handler of txtgotono sees a number other than the current
  // hole's.
  go.enabled = false;
  for (int r = 0; r < 8; ++r) {
    Control& l = f.edit(kDescription[r].label);
    l.foreColor = r < 6 ? kMagenta : kCyan;
    f.edit(kDescription[r].box).buddy = kDescription[r].label.str();
  }
  Control& compiledBy = f.edit(ctl::Label2);
  compiledBy.enabled = false;  // the settlement panel opens only from a result file
  compiledBy.toolTip = kSettlementTip;

  Control& frame1 = f.edit(ctl::Frame1);
  frame1.font = kFrameFont;
  frame1.foreColor = kBlue;
  frame1.backColor = kLightPink;
  frame1.toolTip = kSummaryTip;
  struct Style {
    Key<ControlKind::Button> key;
    Rgb back;
    bool enabled;
  };
  // Only starting anew, initialising and leaving are possible at first. A button that repeats a
  // menu item should start like it: cmdopenfile and mnufile_openfile are both off.
  const Style buttons[] = {
      {ctl::cmdinit_program, kPink, true},     {ctl::cmdinit_data, kLightBlue, true},
      {ctl::cmdopenfile, kLightBlue, false},   {ctl::cmdBegin_calculate, kLightBlue, false},
      {ctl::cmdnext, kLightBlue, false},       {ctl::cmdnext_rlt, kLightBlue, false},
      {ctl::cmdsent_to_printer, kPink, false}, {ctl::cmdexit, kPink, true},
  };
  for (const Style& b : buttons) {
    Control& c = f.edit(b.key);
    c.font = kButtonFont;
    c.backColor = b.back;
    c.enabled = b.enabled;
  }
  Control& continuous = f.edit(ctl::chkprinter_continue);
  continuous.font = kSmallFont;
  continuous.backColor = kLightPink;
  continuous.enabled = false;
  Control& a3 = f.edit(ctl::chkPaper_A3);
  a3.font = Font{"宋体", 7, false};
  a3.backColor = kLightPink;

  Control& panel = f.edit(ctl::SSPAN);
  panel.visible = false;
  panel.backColor = kFace;
  const double titleSizes[] = {26.25, 14.25, 21.75};
  for (int i = 0; i < 3; ++i) {
    Control& title = f.edit(ctl::lblTitle[i]);
    title.align = Align::Center;
    title.font = Font{i == 0 ? "黑体" : "楷体_GB2312", titleSizes[i], true};
  }
  f.edit(ctl::lblTitle[0]).foreColor = kLightGreen;
  f.edit(ctl::lblTitle[0]).backColor = kGrey;
  // Four labels but three boxes: the last label is a line of its own, and is centred for that
  // reason.
  for (int i = 0; i < 4; ++i) {
    Control& l = f.edit(ctl::lblJCCJ[i]);
    l.font = Font{"隶书", 21.75, true};
    l.foreColor = kYellow;
  }
  f.edit(ctl::lblJCCJ[3]).align = Align::Center;
  for (int i = 0; i < 3; ++i) {
    Control& box = f.edit(ctl::txtJCCJ[i]);
    box.text = "0.000";
    box.font = Font{"宋体", 21.75, true};
    box.buddy = ctl::lblJCCJ[i].str();
  }
  for (int i = 0; i < 2; ++i) f.edit(ctl::cmdCJJS_next[i]).font = kButtonFont;
}

// Ties controls to procedures. A button and the menu item with the same purpose call the same
// procedure, so a change there reaches both. Optional callbacks such as showAbout are tested when
// the click comes, as they may be set after this has run.
void CptWindow::wireHandlers() {
  Form& f = form_;
  // Wraps a body in `command`, so that what it throws ends as a message instead of leaving the
  // event. The stored lambda owns the body by move: it outlives this function, and a reference to
  // a local would dangle.
  auto on = [this, &f](Event e, const ControlId& key, std::function<void()> body) {
    f.on(e, key, [this, body = std::move(body)] { command(body); });
  };
  auto click = [&](const ControlId& key, std::function<void()> body) {
    on(Event::Click, key, std::move(body));
  };

  click(ctl::cmdinit_data, [this] { Initialise(); });
  click(ctl::mnufile_init_data, [this] { Initialise(); });
  click(ctl::cmdinit_program, [this] {
    try {
      // A failed read is caught here and not left to `command`, which would end the click: the
      // message is shown and Initialise still runs.
      Read_Basic(st_, programDir_);
    } catch (const ReadError& e) {
      reportRead(e);
    }
    Initialise();
    // The next calculation starts in a maximised window again.
    form_.show();
  });
  click(ctl::mnufile_beginnext, [this] { Init_Window(); });
  click(ctl::cmdopenfile, [this] { Open_Data_File(); });
  click(ctl::mnufile_openfile, [this] { Open_Data_File(); });
  click(ctl::cmdBegin_calculate, [this] { Begin_Calculate(); });
  click(ctl::mnufile_begincalculate, [this] { Begin_Calculate(); });
  // One button with two meanings: in result mode it goes on to the next hole, with a data file it
  // calls Save_Result.
  click(ctl::cmdnext, [this] {
    if (resultMode())
      Next_Hole();
    else
      Save_Result();
  });
  click(ctl::cmdnext_rlt, [this] {
    clearChart();
    Next_Hole();
  });
  click(ctl::cmdgotono, [this] { Goto_Hole(); });
  click(ctl::cmdsent_to_printer, [this] { Print_Command(); });
  click(ctl::mnuprinter_sent, [this] { Print_Command(); });
  click(ctl::mnuprinter_preview, [this] { Preview_Command(); });
  click(ctl::mnuprinter_export, [this] { Export_Command(); });
  click(ctl::mnuprinter_setup, [this] {
    // A half-filled A3 page belongs to the printer it was begun on; the next
    // sheet starts a page of its own on whichever printer is chosen.
    cptchart::Finish_Open_Page(st_, printer_, form_.at(ctl::chkPaper_A3).checked);
    dialogs_.printDialog(defaultPrintFile());
  });
  click(ctl::chkPaper_A3, [this] {
    // The open page was begun under the choice before this click.
    cptchart::Finish_Open_Page(st_, printer_, !form_.at(ctl::chkPaper_A3).checked);
  });
  const ControlId quits[] = {ctl::cmdexit, ctl::mnufile_exit, ctl::mnuquit_exit};
  // The three ways out share form_.close(), so the pages and files are finished in one place, the
  // onClose handler below.
  for (const ControlId& key : quits) click(key, [this] { form_.close(); });
  click(ctl::mnuhelp_about, [this] {
    if (showAbout) showAbout();
  });
  click(ctl::mnuoption_next1, [] {});
  click(ctl::mnuoption_next2, [] {});
  click(ctl::mnushow_or_hide, [this] { Show_Or_Hide(); });
  click(ctl::mnuoption_summary, [this] { Puthead_Tofile(); });
  click(ctl::mnuoption_settlement, [this] { Open_Settlement(); });
  click(ctl::mnuoption_statistics, [this] { Show_Layer_Statistics(); });
  // An empty string is passed on when no result file is open; the receiver then asks for files
  // itself.
  click(ctl::mnuoption_site, [this] {
    if (openSite) openSite(openResultFile());
  });
  click(ctl::mnuoption_profile, [this] {
    if (!openProfile) return;
    // An open result file is taken without asking. An open data file gives "" here and leads to
    // the dialog, as no file at all does.
    if (const std::string open = openResultFile(); !open.empty()) return openProfile(open);
    FileDialogSpec source =
        fileDialog("剖面图：选择成果文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT");
    source.mustExist = true;
    if (const auto rlt = dialogs_.openFile(source)) openProfile(*rlt);
  });
  // The menu items are enabled whenever their hidden ways are.
  f.observe([this](const Control& c) {
    // Should the change made here be observed in turn, the control is then a menu item and neither
    // test matches, so the notices come to an end.
    if (c.is(ctl::Frame1)) form_.setEnabled(ctl::mnuoption_summary, c.enabled);
    if (c.is(ctl::Label2)) form_.setEnabled(ctl::mnuoption_settlement, c.enabled);
  });
  click(ctl::Frame1, [this] { Puthead_Tofile(); });
  on(Event::DblClick, ctl::Label2, [this] { Open_Settlement(); });
  click(ctl::cmdCJJS_next[0], [this] { Compute_Settlement(); });
  click(ctl::cmdCJJS_next[1], [this] { Close_Settlement(); });

  // Description boxes copy the user's edits back into the state.
  auto text = [&](Key<ControlKind::TextBox> key, Value CptState::*field) {
    on(Event::Change, key, [this, box = f.find(key), field] { st_.*field = Value(box->text); });
  };
  // Depth and factor pass through Val, so the state holds numbers there; the elevation is tied
  // with `text` and stays as typed.
  auto number = [&](Key<ControlKind::TextBox> key, Value CptState::*field) {
    on(Event::Change, key,
       [this, box = f.find(key), field] { st_.*field = Value(Val(box->text)); });
  };
  text(ctl::txtno, &CptState::HoleNo);
  text(ctl::txtwz, &CptState::HoleLocation);
  text(ctl::txttm, &CptState::HoleDate);
  text(ctl::txtbg, &CptState::HoleElevation);
  number(ctl::txth_deep, &CptState::HoleDepth);
  number(ctl::txtkk, &CptState::ProbeFactor);
  // The two names go into the result file's heading as quoted fields, which
  // end at a double quote: one typed is taken out again. What the window
  // shows from the state came from a file and is checked when it is saved.
  auto name = [&](Key<ControlKind::TextBox> key, Value CptState::*field, const char* label) {
    on(Event::Change, key, [this, box = f.find(key), field, label] {
      // A copy, because setText below changes the box's own text while this handler is still
      // running.
      std::string typed = box->text;
      // Typing AB"C makes it ABC: setText runs the handler again, that inner run stores ABC, and
      // the outer one only tells the user and returns. A text equal to the state's passes even
      // with a quote, so filling the box from the state raises no message.
      if (typed != (st_.*field).str() && typed.find('"') != std::string::npos) {
        std::erase(typed, '"');
        form_.setText(box, typed);  // runs this handler again, on the text kept
        dialogs_.messageBox(
            std::string("“") + label +
                "”一栏不能含有英文双引号（\"），已去掉：结果文件中这一项用英文双引号"
                "括起，含有它就无法读回。需要引号时请用中文引号“”。",
            "", Buttons::OK, Icon::Warning);
        return;
      }
      st_.*field = Value(typed);
    });
  };
  name(ctl::txtzlzl, &CptState::CompiledBy, "资料整理");
  name(ctl::txtzlfh, &CptState::CheckedBy, "资料复核");

  on(Event::Change, ctl::txtgotono, [this] {
    const std::string& t = form_.at(ctl::txtgotono).text;
    // With hole ZK1 current, typing zk1 keeps the button off, while zk2 turns it on and makes its
    // caption "转到此孔zk2". An empty box counts as different too, unless the hole number is empty.
    if (!sameUCase(t, st_.HoleNo.str())) {
      form_.setEnabled(ctl::cmdgotono, true);
      form_.setCaption(ctl::cmdgotono, "转到此孔" + t);
    } else {
      form_.setEnabled(ctl::cmdgotono, false);
    }
  });

  // Focus entering a settlement input selects its text, so typing replaces it.
  for (int i = 0; i < 3; ++i) {
    const ControlId key = ctl::txtJCCJ[i];
    // Tied with f.on directly, so this one does not pass through `command`.
    f.on(Event::GotFocus, key, [this, key] { form_.selectAll(key); });
  }

  f.onResize([this] { command([this] { Window_Resize(); }); });
  // Finishing the page and ending the document are separate commands, so a printer error in the
  // first is told and the second is still tried. The data file is closed last, whatever became of
  // the two.
  f.onClose([this] {
    command(
        [this] { cptchart::Finish_Open_Page(st_, printer_, form_.at(ctl::chkPaper_A3).checked); });
    // A document still being written (a PDF, say) is finished with the window.
    command([this] { printer_.endDoc(); });
    closeDataFile();
  });
}

// The outermost guard of a user's command. A caller that wants to go on after a failed step uses
// `guarded` itself and looks at the result.
void CptWindow::command(const std::function<void()>& body) {
  guarded(body, true);
}

// Turns the known failures into messages and returns true only when the body ran to its end.
// std::exception comes last, since handlers are tried in order and it would take the more special
// errors derived from it. A ReadError closes the data file only when it names that very file;
// trouble with another file leaves it open.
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
    dialogs_.messageBox(std::string("打印机出错，本页未打完：") + e.what(), "", Buttons::OK,
                        Icon::Warning);
  } catch (const std::exception& e) {
    // A number the state cannot take: the command stops, the window stays.
    dialogs_.messageBox(commandStoppedText(e), "", Buttons::OK, Icon::Warning);
  }
  // Reached from the handlers above, also after Stopped, so a caller can tell a stopped step from
  // a finished one without knowing the cause.
  return false;
}

std::filesystem::path CptWindow::summaryPath() const {
  // A name typed without a folder goes beside the data file, where the
  // engineer's files are; before any data file, into the program folder.
  std::filesystem::path file(st_.SummaryFile);
  // An empty name comes back empty and not as a folder, so callers can test for it.
  if (file.empty() || file.is_absolute()) return file;
  const std::filesystem::path data(st_.DataFile.str());
  const std::filesystem::path base =
      data.empty() ? std::filesystem::path(programDir_) : data.parent_path();
  // With the data file job/a.dat, the name sum.txt gives job/sum.txt and ../sum.txt gives sum.txt.
  // The normalising works on the text alone, so the file need not exist yet.
  return (base / file).lexically_normal();
}

void CptWindow::showSummaryPath() {
  std::string tip = kSummaryTip;
  // With the table off or without a name, the plain tip is set again, so calling this after a
  // change also takes away a path shown before.
  if (st_.SummaryFlag.str() == "Y" && !st_.SummaryFile.empty())
    tip += "\n汇总表文件：" + summaryPath().string();
  form_.setToolTip(ctl::Frame1, tip);
}

FileDialogSpec CptWindow::fileDialog(const std::string& title, const std::string& filter,
                                     const std::string& defaultExt) const {
  FileDialogSpec request;
  request.title = title;
  request.filter = filter;
  request.defaultExt = defaultExt;
  // Only a starting value: Export_Command puts the folder of the result file in its place.
  request.startDir = programDir_;
  request.helpButton = true;
  return request;
}

void CptWindow::reportRead(const ReadError& e) {
  dialogs_.messageBox(readFaultText(e.file(), e.line(), e.cause()), "", Buttons::OK, Icon::Warning);
}

void CptWindow::warnIfUtf8(const std::string& path) {
  const std::optional<std::string> warning = utf8Warning(path);
  if (!warning) return;
  if (utf8Warned)
    utf8Warned(*warning);
  else
    dialogs_.messageBox(*warning, "", Buttons::OK, Icon::Warning);
}

void CptWindow::reportWrite(const WriteError& e, const std::string& what) {
  // `what` is the subject of the sentence "…未写入", so it has to be a noun phrase such as "本次内容".
  dialogs_.messageBox(
      "写文件出错：" + e.file() + "\r\r" + what + "未写入，文件原有内容未受影响。\r" + e.cause(),
      "", Buttons::OK, Icon::Warning);
}

void CptWindow::load() {
  // Loading is no control's event and does not pass through wireHandlers, so it gets its guard
  // here.
  command([this] { Init_Window(); });
}

// Puts the window back to the point before initialising: the file, calculation and print commands
// are off until Initialise is chosen. An open data file is not closed here; Initialise does that.
void CptWindow::Init_Window() {
  clearChart();
  form_.maximised = true;
  // Setting the member above calls nothing by itself, so whoever shows the window is told by hand.
  if (form_.windowChanged) form_.windowChanged();
  form_.setEnabled(ctl::cmdinit_data, true);
  form_.setEnabled(ctl::cmdexit, true);
  // The list type is spelled out because button and menu keys are of different types, from which a
  // bare braced list could not deduce one.
  for (const ControlId& key : std::initializer_list<ControlId>{
           ctl::cmdopenfile, ctl::cmdBegin_calculate, ctl::cmdnext, ctl::cmdnext_rlt,
           ctl::cmdsent_to_printer, ctl::mnufile_openfile, ctl::mnufile_begincalculate,
           ctl::mnuprinter_sent, ctl::mnuprinter_preview})
    form_.setEnabled(key, false);
  try {
    Read_Basic(st_, programDir_);
  } catch (const ReadError& e) {
    // Reported and passed over, so that the hole is still cleared below.
    reportRead(e);
  }
  Clear_Hole();
}

void CptWindow::clearChart() {
  screen_.cls();
  form_.setSurfaceDescription("");
}

void CptWindow::Clear_Hole() {
  // The state is cleared before the boxes are filled, because the boxes take their text from it.
  clearHole(st_);
  if (data_) data_->forgetLayering();

  showHead(st_.HoleDepth, st_.ProbeFactor);
  form_.setText(ctl::txtzlzl, st_.CompiledBy.str());
  form_.setText(ctl::txtzlfh, st_.CheckedBy.str());
}

// Makes opening a file possible again. The old file is closed first, and calculating and moving on
// are switched off, since they would need a file that is no longer there.
void CptWindow::Initialise() {
  closeDataFile();
  form_.setEnabled(ctl::cmdopenfile, true);
  for (const ControlId& key :
       std::initializer_list<ControlId>{ctl::cmdBegin_calculate, ctl::cmdnext, ctl::cmdnext_rlt})
    form_.setEnabled(key, false);
  clearChart();
  Clear_Hole();
  form_.setEnabled(ctl::mnufile_openfile, true);
  form_.setEnabled(ctl::mnufile_begincalculate, false);
  form_.setEnabled(ctl::cmdgotono, false);
  form_.setCaption(ctl::cmdgotono, "转到此孔");
  form_.setText(ctl::txtgotono, "");
}

void CptWindow::Begin_Calculate(Drawing drawing) {
  // Cleared also when nothing is drawn: a message of the layering shows over
  // an empty window, not over another hole's chart.
  clearChart();
  // Picks can be left from a calculation that was stopped by an exception in Divide_Layers; they
  // belong to that hole's preview and must not meet the next one.
  picks_.reset();
  if (drawing == Drawing::Unseen) {
    // What the summary table's writing tells is told over the hole's boxes.
    if (st_.SummaryFlag.str() == "Y") showHoleHead();
    Divide_Layers();
    // Called with the state alone: nothing is drawn for a hole passed unseen.
    cptchart::Limit_Chart_Ps(st_);
  } else {
    // Only a hole of a data file gets a preview. It has to be drawn before the picks are made, as
    // they take the value it returns, and their marks go on top of it.
    if (!resultMode()) {
      const double k = cptchart::Draw_Preview(st_, screen_, dialogs_);
      form_.setSurfaceDescription(Preview_Description(st_));
      picks_ = std::make_unique<PreviewPicks>(st_, screen_, k);
      picks_->drawMarks();
    }
    Divide_Layers();
    // The picks serve only while Divide_Layers asks for the layering; they go before the finished
    // chart takes the preview's place.
    picks_.reset();
    cptchart::Draw_Chart(st_, screen_);
    showLayerTips();
    form_.setSurfaceDescription(Chart_Description(st_));
  }
  // Reached only when no step above threw, so a stopped calculation does not switch printing on.
  form_.setEnabled(hole_->printMenu, true);
  form_.setEnabled(hole_->previewMenu, true);
  form_.setEnabled(hole_->print, true);
}

void CptWindow::Print_Command() {
  try {
    cptchart::Print_And_Send(st_, printer_, form_.at(ctl::chkPaper_A3).checked);
  } catch (const CanvasError& e) {
    // The hole stays, so the same sheet can be printed again.
    dialogs_.messageBox(
        std::string("打印机出错，本张成果图未打印，也不计入已打印张数：") + e.what(), "",
        Buttons::OK, Icon::Warning);
    // The user has been told, so `guarded` stays silent. Throwing instead of returning also ends a
    // caller such as Preview_Command, and the next hole is not fetched in place of the unprinted
    // one.
    throw Stopped{};
  }
  if (form_.at(ctl::chkprinter_continue).checked) Next_Hole();
}

void CptWindow::Preview_Command() {
  // The sheet as the print command would print it now, drawn from a copy of
  // the state: the preview counts no sheet and changes no layer.
  CptState sheet = st_;
  printer_.beginPreview();
  bool prints = false;
  try {
    cptchart::Print_Sheet(sheet, printer_, form_.at(ctl::chkPaper_A3).checked);
    prints = dialogs_.printPreview();
  } catch (...) {
    // The preview must be ended on failure too, or the printer canvas would stay in it; the error
    // then goes on to `command` for its message.
    printer_.endPreview();
    throw;
  }
  printer_.endPreview();
  // Printing starts only after the preview has ended, and from the real state instead of the copy,
  // so this time the sheet counts.
  if (prints) Print_Command();
}

// Asks for the source, then the target, then about replacing an existing file. Cancelling at any
// of these points leaves before exportSheets is called, so nothing has been written.
void CptWindow::Export_Command() {
  if (!exportSheets) return;
  // The dialogs offer the open result file, then its name with .pdf beside it.
  const std::filesystem::path open = st_.DataFile.str();
  FileDialogSpec source =
      fileDialog("全部孔输出到PDF：选择成果文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT");
  source.mustExist = true;
  // With a data file open, or none, the dialog keeps the program folder and offers no name.
  if (resultMode() && dataFileOpen()) {
    source.startDir = open.parent_path().string();
    source.startFile = open.string();
  }
  const auto rlt = dialogs_.openFile(source);
  if (!rlt) return;
  warnIfUtf8(*rlt);
  FileDialogSpec target = fileDialog("全部孔输出到PDF：保存为", "PDF文件(*.pdf)|*.pdf", "pdf");
  target.startDir = std::filesystem::path(*rlt).parent_path().string();
  // For job/a.RLT the dialog offers job/a.pdf.
  target.startFile = std::filesystem::path(*rlt).replace_extension(".pdf").string();
  const auto pdf = dialogs_.saveFile(target);
  if (!pdf) return;
  // With an error code `exists` does not throw: a path that cannot be examined counts as not
  // there, no question is asked, and exportSheets meets the trouble itself.
  std::error_code failed;
  if (std::filesystem::exists(*pdf, failed) &&
      dialogs_.messageBox(*pdf + "\r该文件已存在。\r要替换它吗？", "", Buttons::YesNo,
                          Icon::Question) != Answer::Yes)
    return;
  int sheets = 0;
  // Caught here so that the message can say no file was made, which rests on exportSheets leaving
  // none when it throws. It also keeps a read error from `guarded`, which could close the open
  // data file over it.
  try {
    sheets = exportSheets(*rlt, *pdf, form_.at(ctl::chkPaper_A3).checked);
  } catch (const std::exception& e) {
    dialogs_.messageBox(std::string("全部孔输出到PDF未完成，没有生成文件：\r") + e.what(), "",
                        Buttons::OK, Icon::Warning);
    return;
  }
  dialogs_.messageBox("已将" + std::to_string(sheets) + "个孔的成果图输出到\r" + *pdf, "",
                      Buttons::OK, Icon::Information);
}

std::string CptWindow::defaultPrintFile() const {
  // The open data or result file's name with .pdf, in its folder.
  const std::string file = st_.DataFile.str();
  // Without this test an empty name would become ".pdf".
  if (file.empty()) return {};
  return std::filesystem::path(file).replace_extension(".pdf").string();
}

void CptWindow::Show_Or_Hide() {
  st_.ButtonsShown = !st_.ButtonsShown;
  form_.setVisible(ctl::Frame1, st_.ButtonsShown);
  form_.setVisible(ctl::Frame5, st_.ButtonsShown);
  // The caption names the way of working the next click leads to, not the present one: with the
  // frames shown it offers the menus.
  form_.setCaption(ctl::mnushow_or_hide,
                   st_.ButtonsShown ? "使用菜单命令(&M)" : "使用命令按钮(&T)");
}

void CptWindow::Window_Resize() {
  // Copies, taken before the moves. Only the left edges change: in a window 200 wide Frame1 goes
  // to 158.6 and Frame5 to 104.5.
  const Geometry g1 = form_.at(ctl::Frame1).geometry, g5 = form_.at(ctl::Frame5).geometry;
  const double left1 = form_.width - g1.width - 1;
  form_.move(ctl::Frame1, left1, g1.top);
  form_.move(ctl::Frame5, left1 - g5.width - 1, g5.top);
  form_.setEnabled(ctl::cmdgotono, false);
  form_.setText(ctl::txtgotono, "");
}

std::string CptWindow::openResultFile() const {
  // Both tests are needed: DataFile holds a data file's name as well, and the mode alone does not
  // show that a file is open.
  if (!dataFileOpen() || !resultMode()) return {};
  return st_.DataFile.str();
}

bool CptWindow::resultMode() const {
  const Value& mode = st_.ResultMode;
  // Only a capital "Y" counts; a value that is not text is compared through its string form.
  return mode.isText() ? mode.text() == "Y" : mode.str() == "Y";
}

}  // namespace kv::cpt
