#include <gtest/gtest.h>

#include "support/scripted_dialogs.h"

namespace kv {
namespace {

TEST(ScriptedDialogs, AnswersInOrderAndKeepsWhatWasShown) {
  ScriptedDialogs d;
  d.input("3,1.5,2.5,5.3").message(Answer::Yes, "继续?").open("/tmp/a.DAT").open(std::nullopt);
  EXPECT_EQ(d.inputBox("分层", "Korvane", "1"), "3,1.5,2.5,5.3");
  EXPECT_EQ(d.messageBox("继续?", "", Buttons::YesNo), Answer::Yes);
  EXPECT_EQ(d.openFile({.title = "输入数据文件"}), "/tmp/a.DAT");
  EXPECT_EQ(d.openFile({.title = "输入数据文件"}), std::nullopt);
  EXPECT_EQ(d.pending(), 0u);
  ASSERT_EQ(d.shown.size(), 4u);
  EXPECT_EQ(d.shown[0].defaultText, "1");
  EXPECT_EQ(d.shown[2].file.title, "输入数据文件");
  EXPECT_EQ(d.messages(), std::vector<std::string>{"继续?"});
}

TEST(ScriptedDialogs, FailsLoudlyOnAPromptItDoesNotExpect) {
  ScriptedDialogs d;
  EXPECT_THROW(d.messageBox("数据不够....in unit---ci", "", Buttons::OK, Icon::None),
               UnexpectedPrompt);
  d.input("x");
  EXPECT_THROW(d.printDialog(), UnexpectedPrompt);  // wrong kind
  EXPECT_EQ(d.pending(), 1u) << "the answer waits for its own prompt";
  EXPECT_EQ(d.inputBox("孔号", "", ""), "x");

  // Each on its own script, so that no earlier step can be what throws.
  ScriptedDialogs right, wrong;
  right.message(Answer::Yes, "one text");
  wrong.message(Answer::Yes, "one text");
  EXPECT_EQ(right.messageBox("one text", "", Buttons::YesNo, Icon::None), Answer::Yes);
  EXPECT_THROW(wrong.messageBox("another", "", Buttons::YesNo, Icon::None), UnexpectedPrompt);
}

}  // namespace
}  // namespace kv
