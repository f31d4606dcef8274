#include "form/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// A small window: a frame holding a button, a text box and a check box, and a
// menu with a shortcut item.
struct Sample {
  Form form{"frmtest", Unit::Millimetres};
  std::vector<std::string> log;

  Sample() {
    form.add({.name = "Frame1", .kind = ControlKind::Frame, .caption = "命令按钮区"});
    form.add({.name = "cmdgo", .kind = ControlKind::Button, .parent = "Frame1", .caption = "开始"});
    form.add({.name = "txtno", .kind = ControlKind::TextBox, .parent = "Frame1"});
    form.add({.name = "chkbz", .index = 2, .kind = ControlKind::CheckBox, .caption = "确认"});
    form.add({.name = "mnuhelp", .kind = ControlKind::Menu, .caption = "热线帮助"});
    form.add({.name = "mnuhelp_about",
              .kind = ControlKind::MenuItem,
              .parent = "mnuhelp",
              .caption = "关于本软件",
              .shortcut = "F1"});
    form.escapeKey = "cmdgo";
    form.on(Event::Click, "cmdgo", [this] { log.push_back("go"); });
    form.on(Event::Click, "Frame1", [this] { log.push_back("frame"); });
    form.on(Event::Change, "txtno", [this] { log.push_back("change:" + form.at("txtno").text); });
    form.on(Event::Click, "chkbz(2)",
            [this] { log.push_back(form.at("chkbz", 2).checked ? "ticked" : "cleared"); });
    form.on(Event::Click, "mnuhelp_about", [this] { log.push_back("about"); });
  }
};

TEST(Form, KeysOfControlArraysCarryTheirIndex) {
  Sample s;
  EXPECT_EQ(controlKey("txtbz", 0), "txtbz(0)");
  EXPECT_EQ(s.form.at("chkbz", 2).caption, "确认");
  EXPECT_THROW(s.form.at("chkbz", 1), std::out_of_range);
  EXPECT_THROW(s.form.add({.name = "cmdgo", .kind = ControlKind::Button}), std::logic_error);
  EXPECT_THROW(s.form.add({.name = "x", .parent = "nowhere"}), std::logic_error);
}

TEST(Form, ChangeHandlerRunsOnlyWhenTheTextChanges) {
  Sample s;
  s.form.setText("txtno", "JT1");  // the program sets it
  s.form.setText("txtno", "JT1");  // same text: no event
  s.form.type("txtno", "JT2");     // the user types
  s.form.setText("txtno", "");
  EXPECT_EQ(s.log, (std::vector<std::string>{"change:JT1", "change:JT2", "change:"}));
}

TEST(Form, TheUserCannotReachDisabledOrHiddenControls) {
  Sample s;
  s.form.setEnabled("cmdgo", false);
  EXPECT_THROW(s.form.click("cmdgo"), std::logic_error);
  s.form.setEnabled("cmdgo", true);
  s.form.setVisible("Frame1", false);  // hiding the frame hides what it holds
  EXPECT_FALSE(s.form.reachable("cmdgo"));
  EXPECT_THROW(s.form.type("txtno", "x"), std::logic_error);
  s.form.setVisible("Frame1", true);
  s.form.setEnabled("Frame1", false);
  EXPECT_THROW(s.form.click("cmdgo"), std::logic_error);
  s.form.pressEscape();  // unreachable: nothing happens
  EXPECT_TRUE(s.log.empty());
}

TEST(Form, ClicksEscapeAndShortcutsRunTheirHandlers) {
  Sample s;
  s.form.click("cmdgo");
  s.form.click("Frame1");
  s.form.click("chkbz(2)");  // flips first, then the click runs
  s.form.click("chkbz(2)");
  s.form.pressEscape();
  EXPECT_TRUE(s.form.shortcut("F1"));
  EXPECT_FALSE(s.form.shortcut("F2"));
  s.form.setEnabled("mnuhelp", false);
  EXPECT_FALSE(s.form.shortcut("F1"));
  EXPECT_EQ(s.log, (std::vector<std::string>{"go", "frame", "ticked", "cleared", "go", "about"}));
}

TEST(Form, ProgramChangesReachObserversButRunNoClick) {
  Sample s;
  std::vector<std::string> seen;
  s.form.observe([&](const Control& c) { seen.push_back(c.key()); });
  s.form.setCaption("cmdgo", "转到此孔JT5");
  s.form.setCaption("cmdgo", "转到此孔JT5");  // unchanged: no notice
  s.form.setChecked("chkbz(2)", true);
  s.form.move("Frame1", 10, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"cmdgo", "chkbz(2)", "Frame1"}));
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(s.form.at("Frame1").geometry.left, 10);
}

TEST(Form, SelectAllAsksTheViewAndNeedsATextBox) {
  Sample s;
  std::vector<std::string> asked;
  s.form.selectAll("txtno");  // no view yet: nothing to do
  s.form.selectAllRequested = [&](const std::string& key) { asked.push_back(key); };
  s.form.selectAll("txtno");
  EXPECT_THROW(s.form.selectAll("cmdgo"), std::logic_error);
  EXPECT_EQ(asked, std::vector<std::string>{"txtno"});
}

TEST(Form, CloseRunsItsHandlerOnceAndBlocksInput) {
  Sample s;
  int closes = 0, requests = 0;
  s.form.onClose([&] { ++closes; });
  s.form.closeRequested = [&] { ++requests; };
  s.form.close();
  s.form.close();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(requests, 1);
  EXPECT_THROW(s.form.click("cmdgo"), std::logic_error);
  s.form.show();
  EXPECT_FALSE(s.form.closed());
}

TEST(Form, ResizeStoresTheClientSizeBeforeTheHandler) {
  Sample s;
  double seenWidth = 0;
  s.form.onResize([&] { seenWidth = s.form.width; });
  s.form.resize(300, 200);
  EXPECT_EQ(seenWidth, 300);
  EXPECT_EQ(s.form.height, 200);
}

}  // namespace
}  // namespace kv
