/*
 * Checks two about boxes, CptAbout and SoilAbout, and the help page that the first one opens. Each
 * test builds its boxes over a ScriptedDialogs, drives the form by control key, then reads what
 * the dialogs object recorded: documents passed to the desktop, pages shown by the program, and
 * messages. Messages that a click will raise are queued before that click. The HelpButton tests
 * use a fresh program folder each, while two later tests read the real one named by
 * KORVANE_PROGRAMDIR, so they depend on the installed page and its pictures.
 */
#include "shell/about.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "shell/controls.h"
#include "support/scripted_dialogs.h"
#include "support/test_folder.h"
#include "textio/textfile.h"

namespace kv::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One expected control. The tables fill it by position, so a change in field order must be carried
// into every row.
struct Expected {
  std::string key;
  ControlKind kind;
  std::string parent;
  std::string caption;  // text boxes: their text
  Geometry g;
  std::string face;
};

// Compares a form with its rows in two passes: first each row's control is looked up by key and
// checked, then the collected keys are compared with the form's whole order. Rows must therefore
// stand in the sequence that order() gives, not merely name the same controls.
void expectLayout(const Form& f, const std::vector<Expected>& rows) {
  std::vector<std::string> keys;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    keys.push_back(r.key);
    const Control& c = f.at(ControlId::fromText(r.key));
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(c.parent, r.parent);
    // A text box keeps its content in text and the other kinds in caption, so one column of the
    // table serves both.
    EXPECT_EQ(c.kind == ControlKind::TextBox ? c.text : c.caption, r.caption);
    EXPECT_EQ(c.geometry, r.g);
    EXPECT_EQ(c.font.face, r.face);
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.visible);
  }
  EXPECT_EQ(f.order(), keys) << "no control more, none less";
}

// An empty parent means the control sits directly on the form. Geometry reads left, top, width,
// height.
const Expected kFrameRow{"SSFrame1", ControlKind::Frame, "", "", {120, 240, 5895, 4095}, ""};

// The panels of both boxes lie inside SSFrame1, so their positions count from the frame. Without a
// face argument the row demands an empty font face.
Expected panelRow(const std::string& n, const std::string& caption, Geometry g,
                  const std::string& face = "") {
  return {n, ControlKind::Panel, "SSFrame1", caption, g, face};
}

// Both boxes: the same frame and panel places, each with its own names,
// versions, height and buttons.
TEST(AboutBoxes, EachBoxHasItsFramePanelsTextAndButtonsInTwips) {
  ScriptedDialogs d;
  CptAbout cpt(d, "/tmp");
  SoilAbout soil(d, "/tmp");
  const struct {
    const Form* form;
    const char* name;
    const char* caption;
    double height;
    std::vector<Expected> rows;
  } boxes[] = {
      {&cpt.form(),
       "frmjlcthelp",
       "关于静力触探",
       5340,
       {kFrameRow,
        panelRow("SSPanel1", "Korvane 岩土工程数据处理系统", {600, 480, 4935, 615}, "隶书"),
        panelRow("SSPanel2", "VER：1.0", {2280, 1200, 1695, 375}),
        panelRow("SSPanel3", "静力触探综合成果整理", {1320, 1680, 3615, 495}, "隶书"),
        panelRow("SSPanel4", "VER：4.0", {2280, 2280, 1695, 375}),
        panelRow("SSPanel5", "© 2026 Korvane 开发组", {2040, 2760, 2295, 495}),
        {"Text1",
         ControlKind::TextBox,
         "SSFrame1",
         "本软件由 Korvane 开发组编制\n问题和建议请告知 Korvane 开发组",
         {1320, 3240, 3615, 735},
         ""},
        {"cmdhelp", ControlKind::Button, "", "帮助", {600, 4560, 2295, 615}, "幼圆"},
        {"cmdquit", ControlKind::Button, "", "确   定", {3480, 4560, 2295, 615}, "幼圆"}}},
      {&soil.form(),
       "frmshdhelp",
       "关于土壤常规试验成果整理",
       5145,
       {kFrameRow,
        panelRow("SSPanel1", "Korvane 岩土工程数据处理系统", {600, 480, 4935, 615}, "隶书"),
        panelRow("SSPanel2", "VER：2.0", {2280, 1200, 1695, 375}),
        panelRow("SSPanel3", "土壤常规试验成果整理", {1320, 1680, 3615, 495}, "隶书"),
        panelRow("SSPanel4", "VER：1.0", {2280, 2280, 1695, 375}),
        panelRow("SSPanel5", "© 2026 Korvane 开发组", {2040, 2760, 2295, 495}),
        {"Text1", ControlKind::TextBox, "SSFrame1", "", {1320, 3240, 3615, 735}, ""},
        {"Command1", ControlKind::Button, "", "确   定", {3120, 4440, 2295, 615}, "幼圆"}}},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    const Form& f = *b.form;
    EXPECT_EQ(f.name(), b.name);
    EXPECT_EQ(f.caption, b.caption);
    EXPECT_EQ(f.unit(), Unit::Twips);
    EXPECT_EQ(f.width, 6390);
    EXPECT_EQ(f.height, b.height);
    EXPECT_TRUE(f.fixedDialog);
    EXPECT_TRUE(f.centred);
    EXPECT_FALSE(f.borderless);
    EXPECT_FALSE(f.maximised);
    expectLayout(f, b.rows);
  }
}

TEST(AboutBoxes, NoticeBoxIsReadOnlyMultiLineCentredWithoutBorder) {
  ScriptedDialogs d;
  CptAbout cpt(d, "/tmp");
  SoilAbout soil(d, "/tmp");
  for (Form* f : {&cpt.form(), &soil.form()}) {
    SCOPED_TRACE(f->name());
    const Control& t = f->at(ctl::Text1);
    EXPECT_TRUE(t.readOnly);
    EXPECT_TRUE(t.multiLine);
    EXPECT_FALSE(t.border);
    EXPECT_EQ(t.align, Align::Center);
    // Read-only is tested as behaviour too: typing into the box throws instead of changing the
    // text.
    EXPECT_THROW(f->type(ctl::Text1, "x"), std::logic_error);
  }
}

TEST(AboutBoxes, EveryControlLiesInsideItsContainer) {
  ScriptedDialogs d;
  CptAbout cpt(d, "/tmp");
  SoilAbout soil(d, "/tmp");
  for (const Form* f : {&cpt.form(), &soil.form()}) {
    for (const auto& key : f->order()) {
      SCOPED_TRACE(f->name() + " " + key);
      const Control& c = f->at(ControlId::fromText(key));
      // The id is made even when the parent is empty, but it is used for a lookup only when there
      // is a container to find.
      const ControlId parent = ControlId::fromText(c.parent);
      const double w = c.parent.empty() ? f->width : f->at(parent).geometry.width;
      const double h = c.parent.empty() ? f->height : f->at(parent).geometry.height;
      // Positions are relative to the container, so left plus width is held against the
      // container's own width. For cmdquit on the form that is 3480 + 2295 = 5775 within 6390, and
      // downwards 4560 + 615 = 5175 within 5340.
      EXPECT_LE(c.geometry.left + c.geometry.width, w);
      EXPECT_LE(c.geometry.top + c.geometry.height, h);
    }
  }
}

// Whichever button "确   定" is, it closes its box, and the box opens again
// with working buttons when its window's menu shows it once more.
TEST(AboutBoxes, OkButtonClosesTheBoxAndItOpensAgain) {
  ScriptedDialogs d;
  CptAbout cpt(d, "/tmp");
  SoilAbout soil(d, "/tmp");
  // The first element spells out std::pair to fix the list's element type; the second is then
  // converted to it from plain braces.
  for (auto [form, button] :
       {std::pair{&cpt.form(), ctl::cmdquit}, {&soil.form(), ctl::Command1}}) {
    SCOPED_TRACE(form->name());
    int closeRequests = 0;
    form->closeRequested = [&] { ++closeRequests; };
    form->click(button);
    EXPECT_TRUE(form->closed());
    EXPECT_EQ(closeRequests, 1);
    // A closed form refuses clicks by throwing, and the refused click must not reach
    // closeRequested: the count goes from 1 to 2 only through the click after show(). The handler
    // stays attached across closing and reopening.
    EXPECT_THROW(form->click(button), std::logic_error);
    form->show();
    EXPECT_FALSE(form->closed());
    form->click(button);
    EXPECT_EQ(closeRequests, 2);
  }
  EXPECT_TRUE(d.shown.empty());
  EXPECT_TRUE(d.documentsOpened.empty());
}

// Gives each test its own program folder and dialogs. TearDown also runs after a failed ASSERT, so
// the folder is removed either way.
class HelpButton : public ::testing::Test {
 protected:
  void SetUp() override { dir = kv::test::freshTestFolder("korvane_about_"); }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, closed at the end of the statement, so the page is complete on disk
  // before any click looks for it.
  void page(const std::string& name) { std::ofstream(dir / name) << "<html></html>\n"; }

  fs::path dir;
  ScriptedDialogs d;
};

TEST_F(HelpButton, OpensKorvaneHtmOfTheProgramFolderAndKeepsTheBoxOpen) {
  page("Korvane.htm");
  CptAbout box(d, dir.string());
  box.form().click(ctl::cmdhelp);
  EXPECT_THAT(d.documentsOpened, ElementsAre((dir / "Korvane.htm").string()));
  EXPECT_TRUE(d.shown.empty());
  EXPECT_FALSE(box.form().closed());
}

// The paths are compared as strings, so a doubled slash before the file name would fail here even
// though it names the same file.
TEST_F(HelpButton, ProgramFolderWithTrailingSlashGivesTheSamePage) {
  page("Korvane.htm");
  CptAbout box(d, dir.string() + "/");
  box.form().click(ctl::cmdhelp);
  EXPECT_THAT(d.documentsOpened, ElementsAre((dir / "Korvane.htm").string()));
}

// The path handed over must carry the name as it stands on disk, not the spelling that was
// searched for; on a file system that distinguishes case the latter would not open.
TEST_F(HelpButton, FindsThePageInAnotherLetterCaseWhenTheExactNameIsAbsent) {
  page("KORVANE.HTM");
  CptAbout box(d, dir.string());
  box.form().click(ctl::cmdhelp);
  EXPECT_THAT(d.documentsOpened, ElementsAre((dir / "KORVANE.HTM").string()));
}

TEST_F(HelpButton, WithoutADesktopHandlerThePageShowsInTheProgramsOwnWindow) {
  const std::string html = "<html><body><img src=\"help/a.png\">帮助</body></html>\n";
  std::ofstream(dir / "Korvane.htm") << html;
  const std::string path = (dir / "Korvane.htm").string();
  CptAbout box(d, dir.string());
  d.openDocumentResult = false;
  box.form().click(ctl::cmdhelp);
  EXPECT_THAT(d.documentsOpened, ElementsAre(path)) << "the desktop is asked first";
  ASSERT_EQ(d.pagesShown.size(), 1u);
  EXPECT_EQ(d.pagesShown[0].title, "帮助 - Korvane");
  EXPECT_EQ(d.pagesShown[0].html, html);
  // The page refers to its picture as help/a.png, a relative path that can be resolved only with
  // the page's folder.
  EXPECT_EQ(d.pagesShown[0].folder, dir.string()) << "the pictures' folder";
  EXPECT_TRUE(d.shown.empty()) << "no message";
  EXPECT_FALSE(box.form().closed());

  // Once the desktop can open it, it does, and the program shows nothing itself.
  d.openDocumentResult = true;
  // The earlier refusal is not remembered: the second click asks the desktop again, giving two
  // entries for the same path, while the count of pages shown stays at one.
  box.form().click(ctl::cmdhelp);
  EXPECT_THAT(d.documentsOpened, ElementsAre(path, path));
  EXPECT_EQ(d.pagesShown.size(), 1u);
}

TEST_F(HelpButton, PageThatCanBeShownNowhereIsReportedWithThePathAndTheBoxStaysUsable) {
  page("Korvane.htm");
  const std::string path = (dir / "Korvane.htm").string();
  CptAbout box(d, dir.string());
  d.openDocumentResult = false;
  d.showPageResult = false;
  // Both ways of showing the page are now set to fail, so the click ends in a message. Its answer
  // has to be queued beforehand, and pending() at zero afterwards shows it was used up.
  d.message(Answer::OK, "帮助页面无法打开：\n" + path);
  box.form().click(ctl::cmdhelp);
  ASSERT_EQ(d.shown.size(), 1u);
  EXPECT_EQ(d.shown[0].title, "");  // the application's title
  EXPECT_EQ(d.shown[0].buttons, Buttons::OK);
  EXPECT_EQ(d.pending(), 0u);
  box.form().click(ctl::cmdquit);
  EXPECT_TRUE(box.form().closed());
}

// The page shown by the program is decoded as it declares itself; an office's
// own page in the system's code page reads right too.
TEST(HelpPageText, DecodesThePageInTheEncodingItDeclares) {
  const std::string text = "静力触探 使用说明";
  const std::string gbk = utf8ToGbk(text);
  // Guards the table below: if the conversion returned its input unchanged, the GBK cases would
  // pass without any decoding.
  ASSERT_NE(gbk, text);
  // Only the text is converted; the markup, including the charset it declares, comes back as it
  // was. The bytes count as well as the declaration: GBK text without a declaration, or wrongly
  // declared as utf-8, must still come out right.
  struct Case {
    std::string name, bytes, expected;
  } cases[] = {
      {"utf-8 declared", "<meta charset=\"utf-8\">" + text, "<meta charset=\"utf-8\">" + text},
      {"utf-8 undeclared", "<p>" + text, "<p>" + text},
      {"gbk declared", "<meta charset=GBK>" + gbk, "<meta charset=GBK>" + text},
      {"gb2312 in http-equiv",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbk,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + text},
      {"gbk undeclared", "<p>" + gbk, "<p>" + text},
      {"utf-8 declared, gbk bytes", "<meta charset='utf-8'>" + gbk,
       "<meta charset='utf-8'>" + text},
  };
  for (const Case& c : cases) EXPECT_EQ(htmlPageText(c.bytes), c.expected) << c.name;
}

// The page's existence is settled before the desktop is involved, hence the empty documentsOpened.
// The message gives the full path with the standard spelling of the name, so the user can see
// which file is wanted.
TEST_F(HelpButton, MissingPageIsReportedWithoutAskingTheDesktop) {
  CptAbout box(d, dir.string());
  d.message(Answer::OK);
  box.form().click(ctl::cmdhelp);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_THAT(d.messages()[0], HasSubstr("帮助页面无法打开"));
  EXPECT_THAT(d.messages()[0], HasSubstr((dir / "Korvane.htm").string()));
  EXPECT_TRUE(d.documentsOpened.empty());
  EXPECT_FALSE(box.form().closed());
}

// Runs against the real program folder. The expected path is joined with a slash, so
// KORVANE_PROGRAMDIR must be defined without one at its end.
TEST(AboutBoxes, InstalledHelpPageIsAFileOfTheProgramFolder) {
  ScriptedDialogs d;
  CptAbout box(d, KORVANE_PROGRAMDIR);
  box.form().click(ctl::cmdhelp);
  EXPECT_TRUE(d.shown.empty()) << "Korvane.htm is missing from programdir/";
  EXPECT_THAT(d.documentsOpened, ElementsAre(std::string(KORVANE_PROGRAMDIR) + "/Korvane.htm"));
}

// The page is read by whatever browser the desktop picks: it names its
// encoding, and every picture it shows lies in the program folder.
TEST(HelpPage, NamesItsEncodingAndEveryPictureIsInTheProgramFolder) {
  const fs::path dir(KORVANE_PROGRAMDIR);
  std::ifstream in(dir / "Korvane.htm", std::ios::binary);
  ASSERT_TRUE(in) << "programdir/Korvane.htm is missing";
  // Reads the whole file unchanged; the empty braces are the end-of-stream iterator.
  const std::string html{std::istreambuf_iterator<char>(in), {}};
  EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">"));

  std::vector<std::string> pictures;
  for (std::size_t at = html.find("<img src=\""); at != std::string::npos;
       at = html.find("<img src=\"", at + 1)) {
    // The search text is 10 characters long, so begin is the first character of the file name and
    // end is the closing quote. With the tag at 0 and the name help/a.png, begin is 10, end is 20
    // and the piece taken is 10 long. Only tags written exactly this way, src first and in double
    // quotes, are collected.
    const std::size_t begin = at + 10, end = html.find('"', begin);
    pictures.push_back(html.substr(begin, end - begin));
  }
  // The list must match in number and in page order, so adding, removing or moving a picture in
  // the page means changing it here as well.
  EXPECT_THAT(pictures,
              ElementsAre("help/launcher.png", "help/about.png", "help/cpt.png", "help/soil.png"));
  for (const auto& p : pictures) EXPECT_TRUE(fs::is_regular_file(dir / p)) << p;
}

}  // namespace
}  // namespace kv::shell
