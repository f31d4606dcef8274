// The window as the user first meets it: controls, menus, start state,
// show/hide, resize, printing commands, closing.
#include <gmock/gmock.h>

#include "cpt/controls.h"
#include "cpt_fixture.h"

namespace kv::cpt::testing {
namespace {

using ::testing::ElementsAre;

// Drives the whole CptWindow through its form: a test writes input files, answers dialogs from a
// script and clicks controls, then reads the form, the calculation state and what the recording
// canvases were told to draw. The fixture shares the directory dir, the scripted dialogs d, the
// screen and printer recorders and the window w between these steps. A window has to be loaded, by
// start() or load(), before its form is used, and a dialog's answer has to be queued before the
// click that opens the dialog.
class Window : public CptFixture {
 protected:
  // A result file of one hole, opened: its chart is drawn, so it can be printed.
  void openOneHoleResult() {
    // put returns the path that open takes, so later checks can expect R.RLT in dir as the open
    // file. It holds the single hole JT1, so there is no next hole to move on to.
    open(put("R.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,", " 10 ", " 1 , 1 "}));
  }
};

TEST_F(Window, LoadsIntoItsStartState) {
  start();
  Form& f = form();
  EXPECT_EQ(f.caption, "静力触探综合成果整理");
  EXPECT_EQ(f.font, (Font{"MS Sans Serif", 8.25, true}));
  EXPECT_TRUE(f.maximised);
  // The positions and sizes checked further down are in this unit.
  EXPECT_EQ(f.unit(), Unit::Millimetres);

  struct Expect {
    ControlId key;
    const char* caption;
    bool enabled;
  };
  // Before initialising, the commands that need an open file are disabled, and so is opening
  // itself; initialising, leaving and the paper choice are offered at once. The & of an access key
  // is part of the caption and has to match too.
  const Expect controls[] = {
      {cpt::ctl::cmdinit_program, "继续下一次计算", true},
      {cpt::ctl::cmdinit_data, "初始化程序", true},
      {cpt::ctl::cmdopenfile, "打开数据文件", false},
      {cpt::ctl::cmdBegin_calculate, "开始计算、绘图", false},
      {cpt::ctl::cmdnext, "显示下一个孔", false},
      {cpt::ctl::cmdnext_rlt, "查看下一孔信息", false},
      {cpt::ctl::chkprinter_continue, "连续打印", false},
      {cpt::ctl::chkPaper_A3, "打印纸为A3竖放默认A4竖放", true},
      {cpt::ctl::cmdsent_to_printer, "打印", false},
      {cpt::ctl::cmdexit, "退出(&X)", true},
      {cpt::ctl::cmdgotono, "转到此孔", false},
      {cpt::ctl::Label2, "资料整理", false},
      {cpt::ctl::Label3, "资料复核", true},
      {cpt::ctl::mnufile_init_data, "程序初始化", true},
      {cpt::ctl::mnufile_openfile, "打开文件", false},
      {cpt::ctl::mnufile_begincalculate, "开始计算、绘图(&B)", false},
      {cpt::ctl::mnufile_beginnext, "进入下一次计算", true},
      {cpt::ctl::mnufile_exit, "退出系统(&X)", true},
      {cpt::ctl::mnuoption_next1, "待            续", true},
      {cpt::ctl::mnuprinter_setup, "打印机设置", true},
      {cpt::ctl::mnuprinter_sent, "直接出图到打印机", false},
      {cpt::ctl::mnuquit_exit, "退            出", true},
      {cpt::ctl::mnuhelp_about, "关于本软件", true},
      {cpt::ctl::mnushow_or_hide, "使用菜单命令(&M)", true},
  };
  // The trace names the control in a failure, and EXPECT lets the loop run on, so one run reports
  // every wrong row.
  for (const auto& c : controls) {
    SCOPED_TRACE(c.key.str());
    EXPECT_EQ(f.at(c.key).caption, c.caption);
    EXPECT_EQ(f.at(c.key).enabled, c.enabled);
  }
  EXPECT_FALSE(f.at(cpt::ctl::chkPaper_A3).checked);
  EXPECT_EQ(f.at(cpt::ctl::mnuhelp_about).shortcut, "F1");
  // The order of the children is the order in the menu; a caption of "-" is a separator and counts
  // as an item.
  std::vector<std::string> fileMenu;
  for (const Control* c : f.children(cpt::ctl::mnufile)) fileMenu.push_back(c->caption);
  EXPECT_THAT(fileMenu, ElementsAre("程序初始化", "打开文件", "开始计算、绘图(&B)", "-",
                                    "进入下一次计算", "-", "退出系统(&X)"));

  // Frames at the right edge of the designed window, Frame5 left of Frame1.
  EXPECT_EQ(f.at(cpt::ctl::Frame1).geometry, (Geometry{126.9, 1, 40.4, 106.0}));
  // 126.9 - 53.1 - 1 = 72.8: the width of Frame5 and a gap of 1 are taken off the left edge of
  // Frame1. The resize test expects the same arithmetic from a new window width.
  EXPECT_DOUBLE_EQ(f.at(cpt::ctl::Frame5).geometry.left, 126.9 - 53.1 - 1);
  EXPECT_EQ(f.at(cpt::ctl::Frame1).font, (Font{"楷体_GB2312", 16.5, true}));
  EXPECT_EQ(f.at(cpt::ctl::cmdopenfile).geometry.width, 36.2);
  EXPECT_EQ(f.at(cpt::ctl::cmdopenfile).geometry.height, 8.7);
  EXPECT_EQ(f.at(cpt::ctl::cmdopenfile).font, (Font{"宋体", 12, true}));
  EXPECT_EQ(f.at(cpt::ctl::cmdgotono).font, (Font{"宋体", 7.5, false}));
  EXPECT_EQ(f.at(cpt::ctl::SSPAN).geometry, (Geometry{101.6, 0, 125.1, 139.7}));
  // The settlement panel has its place from the start but stays hidden until its command is
  // clicked.
  EXPECT_FALSE(f.at(cpt::ctl::SSPAN).visible);
  EXPECT_EQ(f.at(cpt::ctl::txtJCCJ[1]).text, "0.000");

  // The description boxes show the number texts with their sign position.
  EXPECT_EQ(f.at(cpt::ctl::txth_deep).text, " 0");
  EXPECT_EQ(f.at(cpt::ctl::txtkk).text, " 1");
  EXPECT_EQ(st().SheetTitle2, Value("静力触探综合成果图"));
  // A normal load asks and reports nothing; compare the test without basic.dat.
  EXPECT_TRUE(d.shown.empty());
}

TEST_F(Window, DescriptionBoxesWriteBackIntoTheState) {
  start();
  // A text with no leading number counts as 0, so typing "abc" replaces the factor of 1 set at
  // loading instead of leaving it alone.
  form().type(cpt::ctl::txtkk, "abc");
  EXPECT_EQ(st().ProbeFactor.num(), 0);
  // The number is read past the leading blank and up to the unit, so " 12.5 m" gives 12.5.
  form().type(cpt::ctl::txth_deep, " 12.5 m");
  EXPECT_EQ(st().HoleDepth.num(), 12.5);
  // A hole number is text: the leading blank, the inner blank and the lower case all stay as
  // typed.
  form().type(cpt::ctl::txtno, " jt 9");
  EXPECT_EQ(st().HoleNo, Value(" jt 9"));
  form().type(cpt::ctl::txtzlfh, "李工");
  EXPECT_EQ(st().CheckedBy, Value("李工"));
}

TEST_F(Window, MissingSettingsFileIsReportedAndTheWindowStillOpens) {
  // The file has to be gone, and the answer to the message queued, before start(), because loading
  // is what reads the settings.
  fs::remove(dir / "basic.dat");
  d.message();
  start();
  // An ASSERT, because the next lines index the first message. That message has to name both the
  // full path and the reason.
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find((dir / "basic.dat").string()), std::string::npos);
  EXPECT_NE(d.messages()[0].find("无法打开文件"), std::string::npos);
  EXPECT_TRUE(form().at(cpt::ctl::cmdinit_data).enabled);
  // The probe factor of 1 does not depend on the settings file.
  EXPECT_EQ(form().at(cpt::ctl::txtkk).text, " 1");
}

TEST_F(Window, InitialisingEnablesOpeningAndReloadReadsTheSettingsAgain) {
  start();
  form().click(cpt::ctl::cmdinit_data);
  EXPECT_TRUE(form().at(cpt::ctl::cmdopenfile).enabled);
  EXPECT_TRUE(form().at(cpt::ctl::mnufile_openfile).enabled);
  // Initialising allows a file to be opened, but calculating still waits for an open data file.
  EXPECT_FALSE(form().at(cpt::ctl::mnufile_begincalculate).enabled);

  // "继续下一次计算" rereads basic.dat as it stands now and empties the names.
  std::string text = slurp(dir / "basic.dat");
  // basic.dat is GBK, so both titles are converted before the search. They differ in length, 18
  // bytes against 12, which is why replace is given the old size.
  const std::string from = utf8ToGbk("静力触探综合成果图"), to = utf8ToGbk("静探成果图甲");
  text.replace(text.find(from), from.size(), to);
  // The temporary stream closes at the end of this statement, so the new text is on disk before
  // the click below rereads it. Binary mode keeps the bytes as they were read.
  std::ofstream(dir / "basic.dat", std::ios::binary) << text;
  // A name is typed first, so that the empty box and state checked below prove a reset.
  form().type(cpt::ctl::txtzlzl, "王工");
  form().click(cpt::ctl::cmdinit_program);
  EXPECT_EQ(st().SheetTitle2, Value("静探成果图甲"));
  EXPECT_EQ(st().CompiledBy, Value(""));
  EXPECT_EQ(form().at(cpt::ctl::txtzlzl).text, "");
  // Unlike the first load, which leaves opening disabled, a reload keeps it enabled once the
  // program was initialised.
  EXPECT_TRUE(form().at(cpt::ctl::cmdopenfile).enabled);
}

TEST_F(Window, ShowOrHideFlipsTheFramesAndMenusStillWork) {
  const auto path = put("A.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", "1,2,3,4,5,6,7,8,9,10"});
  start();
  form().click(cpt::ctl::mnushow_or_hide);
  EXPECT_FALSE(st().ButtonsShown);
  EXPECT_FALSE(form().at(cpt::ctl::Frame1).visible);
  EXPECT_FALSE(form().at(cpt::ctl::Frame5).visible);
  // The caption names the mode that the next click leads to, not the present one.
  EXPECT_EQ(form().at(cpt::ctl::mnushow_or_hide).caption, "使用命令按钮(&T)");
  // The form refuses a click on a button inside a hidden frame, as a user could not reach it; the
  // menu item below does the same work.
  EXPECT_THROW(form().click(cpt::ctl::cmdinit_data), std::logic_error);

  form().click(cpt::ctl::mnufile_init_data);
  d.open(path);
  form().click(cpt::ctl::mnufile_openfile);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  // Whether a button is reachable follows its frame: false while the frames are hidden, true again
  // after the second flip.
  EXPECT_FALSE(form().reachable(cpt::ctl::cmdnext_rlt));

  form().click(cpt::ctl::mnushow_or_hide);
  EXPECT_TRUE(form().at(cpt::ctl::Frame1).visible);
  EXPECT_EQ(form().at(cpt::ctl::mnushow_or_hide).caption, "使用菜单命令(&M)");
  EXPECT_TRUE(form().reachable(cpt::ctl::cmdnext_rlt));
}

TEST_F(Window, ResizeKeepsTheFramesAtTheRightEdgeAndClearsTheGoToBox) {
  // Two holes are needed, so that JT2 is a number other than that of the hole on show and typing
  // it enables the button.
  const auto path =
      put("A.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", "1", "JT2,L,D,E,1.0,1", "0,0", "1"});
  start();
  open(path);
  form().type(cpt::ctl::txtgotono, "JT2");
  ASSERT_TRUE(form().at(cpt::ctl::cmdgotono).enabled);
  // Taken after opening, which may draw, so that the comparison at the end covers the resize
  // alone.
  const auto opsBefore = screen.ops.size();
  form().resize(300, 200);
  // 300 - 40.4 - 1 = 258.6 for Frame1, and 258.6 - 53.1 - 1 = 204.5 for Frame5.
  EXPECT_DOUBLE_EQ(form().at(cpt::ctl::Frame1).geometry.left, 300 - 40.4 - 1);
  EXPECT_DOUBLE_EQ(form().at(cpt::ctl::Frame5).geometry.left, 300 - 40.4 - 1 - 53.1 - 1);
  EXPECT_EQ(form().at(cpt::ctl::Frame1).geometry.top, 1);
  EXPECT_EQ(form().at(cpt::ctl::txtgotono).text, "");
  // The emptied box differs from the hole number, so its change handler
  // offers the button again, as at opening.
  EXPECT_TRUE(form().at(cpt::ctl::cmdgotono).enabled);
  EXPECT_EQ(form().at(cpt::ctl::cmdgotono).caption, "转到此孔");
  EXPECT_EQ(screen.ops.size(), opsBefore);  // the chart is not redrawn or cleared
}

TEST_F(Window, MenuItemsOfTheHelpAndPrinterMenus) {
  start();
  int about = 0;
  // Without an about box set, the item is still clicked and shows nothing.
  EXPECT_TRUE(form().shortcut("F1"));
  EXPECT_TRUE(d.shown.empty());
  // Set only after the first F1, so the count of 2 comes from the second shortcut and the menu
  // click.
  w->showAbout = [&] { ++about; };
  EXPECT_TRUE(form().shortcut("F1"));
  form().click(cpt::ctl::mnuhelp_about);
  EXPECT_EQ(about, 2);
  // The print dialog is answered with a cancel; nothing pending afterwards proves that the menu
  // item really opened it.
  d.print(false);
  form().click(cpt::ctl::mnuprinter_setup);
  EXPECT_EQ(d.pending(), 0u);
  // The two placeholders can be clicked but show nothing, which leaves a single dialog in the
  // count.
  form().click(cpt::ctl::mnuoption_next1);
  form().click(cpt::ctl::mnuoption_next2);
  EXPECT_EQ(d.shown.size(), 1u);  // the print dialog only
}

// The summary table and the settlement panel are reached by clicking where no
// command shows; 其他选项 lists them after its two placeholders, enabled
// exactly when those hidden ways work, and the tooltips name the hidden ways.
TEST_F(Window, HiddenCommandsHaveMenuItemsWithTheSameEnabling) {
  start();
  std::vector<std::string> items;
  for (const Control* c : form().children(cpt::ctl::mnuoption)) items.push_back(c->caption);
  EXPECT_THAT(items, ElementsAre("待            续", "待            续", "-", "输出汇总表",
                                 "沉降计算", "分层统计", "场地分层与统计…", "剖面图…"));
  EXPECT_THAT(form().at(cpt::ctl::Frame1).toolTip, ::testing::HasSubstr("单击本框的空白处"));
  EXPECT_THAT(form().at(cpt::ctl::Label2).toolTip, ::testing::HasSubstr("双击“资料整理”"));
  EXPECT_TRUE(form().at(cpt::ctl::mnuoption_summary).enabled);
  EXPECT_FALSE(form().at(cpt::ctl::mnuoption_settlement).enabled)
      << "like 资料整理 before a result file";

  openOneHoleResult();
  ASSERT_TRUE(form().at(cpt::ctl::Label2).enabled);
  EXPECT_TRUE(form().at(cpt::ctl::mnuoption_settlement).enabled);
  // The chain checked here: the item shows the panel, the panel disables Frame1, and the summary
  // item follows Frame1. The panel's own button then releases it again.
  form().click(cpt::ctl::mnuoption_settlement);
  EXPECT_TRUE(form().at(cpt::ctl::SSPAN).visible);
  EXPECT_FALSE(form().at(cpt::ctl::mnuoption_summary).enabled)
      << "Frame1 is disabled while the panel is up";
  form().click(cpt::ctl::cmdCJJS_next[1]);
  EXPECT_TRUE(form().at(cpt::ctl::mnuoption_summary).enabled);

  // The answers are queued in the order of the questions: first the file name, then the
  // confirmation.
  d.input("S.TXT").message(Answer::Yes, "输出到汇总表吗?");
  form().click(cpt::ctl::mnuoption_summary);
  EXPECT_EQ(st().SummaryFile, "S.TXT");
  EXPECT_EQ(st().SummaryFlag, Value("Y"));
  form().click(cpt::ctl::cmdinit_data);  // Clear_Hole disables 资料整理 again
  // The two states are compared with each other, not with a fixed value, since the rule is that
  // the item follows the label.
  EXPECT_EQ(form().at(cpt::ctl::mnuoption_settlement).enabled, form().at(cpt::ctl::Label2).enabled);
}

// 场地分层与统计… opens the site window on the open result file, and on no
// file (it then asks for some) while a data file or nothing is open.
TEST_F(Window, SiteItemOpensTheSiteWindowOnTheOpenResultFile) {
  start();
  std::vector<std::string> asked;
  // A recorder stands in for the site window, so no second window opens and the argument of each
  // call is kept.
  w->openSite = [&](const std::string& file) { asked.push_back(file); };
  form().click(cpt::ctl::mnuoption_site);
  openOneHoleResult();
  form().click(cpt::ctl::mnuoption_site);
  form().click(cpt::ctl::cmdinit_data);
  form().click(cpt::ctl::mnuoption_site);
  // Three clicks give three calls: the item passes an empty name when no result file is open,
  // rather than doing nothing.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "");
  EXPECT_EQ(std::filesystem::path(asked[1]).filename(), "R.RLT");
  EXPECT_EQ(asked[2], "") << "初始化程序 closed the result file";
}

// "剖面图…" opens the profile on the open result file, or on one the user
// chooses while none is open (a cancel opens nothing).
TEST_F(Window, ProfileMenuItemOpensTheResultFile) {
  start();
  std::vector<std::string> opened;
  w->openProfile = [&](const std::string& rlt) { opened.push_back(rlt); };
  // The heading line alone is enough, as the recorder receives just the path and never reads the
  // file.
  const std::string chosen = put("C.RLT", {"\"A\",\"B\",\"C\""});
  // The first click meets a cancel, the second a chosen file. The third has no answer queued for
  // it, because the open R.RLT is used without asking.
  d.open(std::nullopt);
  form().click(cpt::ctl::mnuoption_profile);
  EXPECT_TRUE(opened.empty());
  d.open(chosen);
  form().click(cpt::ctl::mnuoption_profile);
  openOneHoleResult();
  form().click(cpt::ctl::mnuoption_profile);
  EXPECT_THAT(opened, ElementsAre(chosen, (dir / "R.RLT").string()));
}

// A summary table name typed without a folder goes beside the open data file,
// and the table's full path shows in the tooltip of 命令按钮区 once it is on.
TEST_F(Window, ASummaryNameWithoutAFolderLiesBesideTheDataFile) {
  // The folder must exist before put writes into it.
  fs::create_directory(dir / "工地");
  const std::string data = put(
      "工地/L.DAT",
      {"A,B,C", "JT3,K1+200,D,E,1.0,1", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "1,2,3,4,5,6,7,8,9,10"});
  start();
  open(data);
  d.input("SUM.TXT").message(Answer::Yes);
  // Clicking the blank part of the frame is the hidden way to the summary command.
  form().click(cpt::ctl::Frame1);
  const fs::path table = dir / "工地" / "SUM.TXT";
  EXPECT_THAT(form().at(cpt::ctl::Frame1).toolTip,
              ::testing::HasSubstr("汇总表文件：" + table.string()));
  calculate("1,1");
  // The whole file is compared, so one calculation has to add exactly one row, in GBK.
  EXPECT_EQ(slurp(table), gbkLines({"JT3,K1+200, 1, 1-- 1"}));
  EXPECT_FALSE(fs::exists(dir / "SUM.TXT")) << "not in the program folder";

  // Answering No to the same question switches the table off, and its path leaves the tooltip.
  d.input("SUM.TXT").message(Answer::No);
  form().click(cpt::ctl::Frame1);
  EXPECT_THAT(form().at(cpt::ctl::Frame1).toolTip,
              ::testing::Not(::testing::HasSubstr("汇总表文件：")));
}

TEST_F(Window, ContinuousPrintingPrintsAndMovesOnToTheEnd) {
  // Ten equal readings per hole, 10 in JT1 and 20 in JT2, let the layer mean tell which hole is
  // loaded.
  const auto path = put(
      "R.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,",
                " 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 ", " 1 , 1 ", "JT2,L,D,E, 1 , 1 ",
                " 0 , 0 ,", " 20 , 20 , 20 , 20 , 20 , 20 , 20 , 20 , 20 , 20 ", " 1 , 1 "});
  start();
  open(path);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_TRUE(form().at(cpt::ctl::cmdsent_to_printer).enabled);
  // With continuous printing on, a print is followed by a move to the next hole: JT1 goes to the
  // printer and JT2 is then on show.
  form().click(cpt::ctl::chkprinter_continue);
  form().click(cpt::ctl::cmdsent_to_printer);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().LayerPs[1].num(), 2);
  EXPECT_EQ(st().SheetCount, 1);
  // The menu item prints JT2 as well. No hole follows, so it stays loaded and the commands for
  // printing and moving on are disabled.
  form().click(cpt::ctl::mnuprinter_sent);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().SheetCount, 2);
  for (const ControlId& k : std::initializer_list<ControlId>{
           cpt::ctl::cmdsent_to_printer, cpt::ctl::cmdnext, cpt::ctl::cmdnext_rlt})
    EXPECT_FALSE(form().at(k).enabled) << k;
  // On A4 each sheet ends its own page, so two sheets give two page ends; on A3 a page waits for
  // its second sheet.
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 2u);
}

// A printer that refuses the job.
class BrokenPrinter : public RecordingCanvas {
 public:
  // Printing a sheet draws lines, so the job fails part way through with the exception type that
  // the window turns into a message.
  void line(double, double, double, double) override { throw CanvasError("no printer"); }
};

TEST_F(Window, PrinterFailureIsReportedAndTheHoleStays) {
  const auto path = put("R.RLT", {"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1 , 1 ", " 0 , 0 ,",
                                  " 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 , 10 ", " 1 , 1 ",
                                  "JT2,L,D,E, 1 , 1 ", " 0 , 0 ,", " 20 ", " 1 , 1 "});
  BrokenPrinter broken;
  // The window receives its printer in the constructor, so it is built here with the broken one
  // and loaded by hand.
  w = std::make_unique<CptWindow>(d, screen, broken, dir.string());
  w->load();
  open(path);
  // Continuous printing would move on to JT2 after a success; staying on JT1 shows that a failed
  // sheet is not passed over.
  form().click(cpt::ctl::chkprinter_continue);
  d.message();
  form().click(cpt::ctl::cmdsent_to_printer);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("no printer"), std::string::npos);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
}

TEST_F(Window, ExitClosesTheWindowAndItsDataFile) {
  const auto path = put("A.DAT", {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", "1"});
  for (const ControlId& key : std::initializer_list<ControlId>{
           cpt::ctl::cmdexit, cpt::ctl::mnufile_exit, cpt::ctl::mnuquit_exit}) {
    SCOPED_TRACE(key);
    // Each way out closes the window, so every round begins with a fresh one.
    start();
    open(path);
    ASSERT_TRUE(w->dataFileOpen());
    // Cleared so that the one EndDoc counted below comes from this click. It is sent although
    // nothing was printed.
    printer.ops.clear();
    form().click(key);
    EXPECT_TRUE(form().closed());
    EXPECT_FALSE(w->dataFileOpen());
    EXPECT_EQ(printer.ofType(CanvasOp::Type::EndDoc).size(), 1u);
  }
}

TEST_F(Window, OddA3SheetIsFinishedWhenThePaperChoiceChangesOrTheWindowCloses) {
  start();
  openOneHoleResult();
  form().click(cpt::ctl::chkPaper_A3);
  form().click(cpt::ctl::cmdsent_to_printer);
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 0u);  // the A3 page waits
  // Changing the paper ends the half-filled page. Its empty half counts as a sheet, so SheetCount
  // goes from 1 to 2.
  form().click(cpt::ctl::chkPaper_A3);
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 1u);
  EXPECT_EQ(st().SheetCount, 2);

  // The next A3 sheet is number 3, and closing the window rounds the count up to 4 in the same
  // way.
  form().click(cpt::ctl::chkPaper_A3);
  form().click(cpt::ctl::cmdsent_to_printer);
  form().close();
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 2u);
  EXPECT_EQ(st().SheetCount, 4);
  // The page is finished first, then the document it belongs to.
  ASSERT_FALSE(printer.ops.empty());
  EXPECT_EQ(printer.ops.back().type, CanvasOp::Type::EndDoc);
  EXPECT_EQ(printer.ops[printer.ops.size() - 2].type, CanvasOp::Type::EndPage);
  // Changing the paper ended a page but not the document, so closing sends the only EndDoc.
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndDoc).size(), 1u);
}

// Choosing another printer finishes the half-filled A3 page first, so the
// next sheet begins the left half of a new page instead of the right half.
TEST_F(Window, PrinterSetUpFinishesAnOddA3Page) {
  start();
  openOneHoleResult();
  form().click(cpt::ctl::chkPaper_A3);
  form().click(cpt::ctl::cmdsent_to_printer);
  ASSERT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 0u);
  d.print(true);
  form().click(cpt::ctl::mnuprinter_setup);
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_EQ(printer.ofType(CanvasOp::Type::EndPage).size(), 1u);
  // An even count means that both halves of the page are used up.
  EXPECT_EQ(st().SheetCount, 2);
  // Dropping the earlier sheet's operations makes the first line found below belong to the new
  // sheet.
  printer.ops.clear();
  form().click(cpt::ctl::cmdsent_to_printer);
  const auto lines = printer.ofType(CanvasOp::Type::Line);
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.front().x1, 100) << "the sheet stands on the left half";
}

}  // namespace
}  // namespace kv::cpt::testing
