#include "form/form.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace kv {
namespace {

// A small window: a frame holding a button, a text box and a check box, and a
// menu with a shortcut item.
namespace ctl {
using K = ControlKind;
inline constexpr Key<K::Frame> Frame1{"Frame1"};
inline constexpr Key<K::Button> cmdgo{"cmdgo"};
inline constexpr Key<K::TextBox> txtno{"txtno"};
inline constexpr ArrayKey<K::CheckBox> chkbz{"chkbz", 3};
inline constexpr Key<K::Menu> mnuhelp{"mnuhelp"};
inline constexpr Key<K::MenuItem> mnuhelp_about{"mnuhelp_about"};
}  // namespace ctl

struct Sample {
  Form form{"frmtest", Unit::Millimetres};
  std::vector<std::string> log;

  Sample() {
    form.declare({
        {ctl::Frame1, {}, "命令按钮区", {1, 2, 40, 106}},
        {ctl::cmdgo, ctl::Frame1, "开始", {2, 8, 36, 8.7}},
        {ctl::txtno, ctl::Frame1, ""},
        {ctl::chkbz[2], {}, "确认"},
        {ctl::mnuhelp, {}, "热线帮助"},
        {ctl::mnuhelp_about, ctl::mnuhelp, "关于本软件"},
    });
    form.edit(ctl::mnuhelp_about).shortcut = "F1";
    form.escapeKey = ctl::cmdgo;
    form.on(Event::Click, ctl::cmdgo, [this] { log.push_back("go"); });
    form.on(Event::Click, ctl::Frame1, [this] { log.push_back("frame"); });
    form.on(Event::Change, ctl::txtno,
            [this] { log.push_back("change:" + form.at(ctl::txtno).text); });
    form.on(Event::Click, ctl::chkbz[2],
            [this] { log.push_back(form.at(ctl::chkbz[2]).checked ? "ticked" : "cleared"); });
    form.on(Event::Click, ctl::mnuhelp_about, [this] { log.push_back("about"); });
  }
};

TEST(Form, TableRowsDeclareKindContainerCaptionAndPlaceInOrder) {
  Sample s;
  EXPECT_EQ(s.form.order(), (std::vector<std::string>{"Frame1", "cmdgo", "txtno", "chkbz(2)",
                                                      "mnuhelp", "mnuhelp_about"}));
  const Control& go = s.form.at(ctl::cmdgo);
  EXPECT_EQ(go.kind, ControlKind::Button);
  EXPECT_EQ(go.parent, "Frame1");
  EXPECT_EQ(go.caption, "开始");
  EXPECT_EQ(go.geometry, (Geometry{2, 8, 36, 8.7}));
  const Control& box = s.form.at(ctl::chkbz[2]);
  EXPECT_EQ(box.kind, ControlKind::CheckBox);
  EXPECT_EQ(box.name, "chkbz");
  EXPECT_EQ(box.index, 2);
  EXPECT_EQ(box.parent, "");
  EXPECT_EQ(s.form.at(ctl::mnuhelp_about).kind, ControlKind::MenuItem);
  EXPECT_TRUE(s.form.at(ctl::cmdgo).is(ctl::cmdgo));
  EXPECT_FALSE(s.form.at(ctl::cmdgo).is(ctl::txtno));
}

TEST(Form, ArrayKeysStayInsideTheirArray) {
  static_assert(ctl::chkbz[2].index == 2 && ctl::chkbz[2].name == "chkbz");
  // A kind is part of the key's type: a label key is no button key.
  static_assert(!std::is_convertible_v<Key<ControlKind::Label>, Key<ControlKind::Button>>);
  EXPECT_EQ(ctl::chkbz[1].str(), "chkbz(1)");
  EXPECT_THROW(ctl::chkbz[3], std::out_of_range);
  EXPECT_THROW(ctl::chkbz[-1], std::out_of_range);
  Sample s;
  EXPECT_THROW(s.form.at(ctl::chkbz[1]), std::out_of_range);  // declared: element 2 only
}

TEST(Form, KeysOfControlArraysCarryTheirIndex) {
  Sample s;
  EXPECT_EQ(controlKey("txtbz", 0), "txtbz(0)");
  EXPECT_EQ(s.form.at(ctl::chkbz[2]).caption, "确认");
  EXPECT_THROW(s.form.at(ctl::chkbz[1]), std::out_of_range);
  EXPECT_THROW(s.form.add({.name = "cmdgo", .kind = ControlKind::Button}), std::logic_error);
  EXPECT_THROW(s.form.add({.name = "x", .parent = "nowhere"}), std::logic_error);
  EXPECT_THROW(s.form.declare({{ctl::cmdgo, {}, "开始"}}), std::logic_error);
  EXPECT_THROW(
      s.form.declare({{Key<ControlKind::Label>("x"), Key<ControlKind::Frame>("nowhere"), ""}}),
      std::logic_error);
}

TEST(Form, ChangeHandlerRunsOnlyWhenTheTextChanges) {
  Sample s;
  s.form.setText(ctl::txtno, "JT1");  // the program sets it
  s.form.setText(ctl::txtno, "JT1");  // same text: no event
  s.form.type(ctl::txtno, "JT2");     // the user types
  s.form.setText(ctl::txtno, "");
  EXPECT_EQ(s.log, (std::vector<std::string>{"change:JT1", "change:JT2", "change:"}));
}

TEST(Form, TheUserCannotReachDisabledOrHiddenControls) {
  Sample s;
  s.form.setEnabled(ctl::cmdgo, false);
  EXPECT_THROW(s.form.click(ctl::cmdgo), std::logic_error);
  s.form.setEnabled(ctl::cmdgo, true);
  s.form.setVisible(ctl::Frame1, false);  // hiding the frame hides what it holds
  EXPECT_FALSE(s.form.reachable(ctl::cmdgo));
  EXPECT_THROW(s.form.type(ctl::txtno, "x"), std::logic_error);
  s.form.setVisible(ctl::Frame1, true);
  s.form.setEnabled(ctl::Frame1, false);
  EXPECT_THROW(s.form.click(ctl::cmdgo), std::logic_error);
  s.form.pressEscape();  // unreachable: nothing happens
  EXPECT_TRUE(s.log.empty());
}

TEST(Form, ClicksEscapeAndShortcutsRunTheirHandlers) {
  Sample s;
  s.form.click(ctl::cmdgo);
  s.form.click(ctl::Frame1);
  s.form.click(ctl::chkbz[2]);  // flips first, then the click runs
  s.form.click(ctl::chkbz[2]);
  s.form.pressEscape();
  EXPECT_TRUE(s.form.shortcut("F1"));
  EXPECT_FALSE(s.form.shortcut("F2"));
  s.form.setEnabled(ctl::mnuhelp, false);
  EXPECT_FALSE(s.form.shortcut("F1"));
  EXPECT_EQ(s.log, (std::vector<std::string>{"go", "frame", "ticked", "cleared", "go", "about"}));
}

TEST(Form, ProgramChangesReachObserversButRunNoClick) {
  Sample s;
  std::vector<std::string> seen;
  s.form.observe([&](const Control& c) { seen.push_back(c.key()); });
  s.form.setCaption(ctl::cmdgo, "转到此孔JT5");
  s.form.setCaption(ctl::cmdgo, "转到此孔JT5");  // unchanged: no notice
  s.form.setChecked(ctl::chkbz[2], true);
  s.form.move(ctl::Frame1, 10, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"cmdgo", "chkbz(2)", "Frame1"}));
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(s.form.at(ctl::Frame1).geometry.left, 10);
}

TEST(Form, SelectAllAsksTheViewAndNeedsATextBox) {
  Sample s;
  std::vector<std::string> asked;
  s.form.selectAll(ctl::txtno);  // no view yet: nothing to do
  s.form.selectAllRequested = [&](const ControlId& key) { asked.push_back(key.str()); };
  s.form.selectAll(ctl::txtno);
  EXPECT_THROW(s.form.selectAll(ctl::cmdgo), std::logic_error);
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
  EXPECT_THROW(s.form.click(ctl::cmdgo), std::logic_error);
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
