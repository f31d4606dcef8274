// Dialogs for tests: answers prompts from a script, in order, and fails loudly
// (throws UnexpectedPrompt) on a prompt the script does not expect. Every
// prompt shown is kept, so tests can check texts and titles.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/dialogs.h"

namespace kv {

class UnexpectedPrompt : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct ShownPrompt {
  enum class Kind { Input, Message, Open, Save, Print, Preview, Table } kind;
  std::string text;   // prompt or message text
  std::string title;  // title (file dialogs: their title)
  std::string defaultText;
  Buttons buttons = Buttons::OK;
  FileDialogSpec file;
  // A layering input box: the text it held after each scripted step.
  std::vector<std::string> texts;
};

// One thing the user does in a layering input box.
struct PickStep {
  enum class Kind { Click, Type, Suggest } kind;
  double x = 0, y = 0;  // Click, in the canvas's units
  std::string text;     // Type: the box's whole text afterwards
  static PickStep at(double x, double y) { return {Kind::Click, x, y, {}}; }
  static PickStep typed(std::string t) { return {Kind::Type, 0, 0, std::move(t)}; }
  static PickStep suggested() { return {Kind::Suggest, 0, 0, {}}; }
};

class ScriptedDialogs : public Dialogs {
 public:
  // Script the next answers. A message expectation may name the text it must
  // show (empty: any text).
  ScriptedDialogs& input(std::string answer);
  // A layering input box worked through `steps`, then OK (its text is the
  // answer) or, with accept false, cancelled. A plain input() step answers a
  // layering input box without any.
  ScriptedDialogs& layering(std::vector<PickStep> steps, bool accept = true);
  // A table shown (the user closes it).
  ScriptedDialogs& table();
  ScriptedDialogs& message(Answer answer = Answer::OK, std::string expectedText = {});
  ScriptedDialogs& open(std::optional<std::string> path);
  ScriptedDialogs& save(std::optional<std::string> path);
  ScriptedDialogs& print(bool chosen);
  // The print preview: whether the user prints from it.
  ScriptedDialogs& preview(bool prints);

  std::string inputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;
  std::string layeringInputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText, Canvas& canvas,
                               CanvasPicks& picks) override;
  void showTable(const std::string& title, const TextTable& table) override;
  Answer messageBox(const std::string& text, const std::string& title = {},
                    Buttons buttons = Buttons::OK, Icon icon = Icon::None) override;
  std::optional<std::string> openFile(const FileDialogSpec& request) override;
  std::optional<std::string> saveFile(const FileDialogSpec& request) override;
  bool printDialog(const std::string& defaultFile = {}) override;
  bool printPreview() override;
  void letEventsRun() override { ++eventsRun; }
  Date today() override { return todayIs; }
  bool openDocument(const std::string& path) override;
  bool showPage(const std::string& title, const std::string& html,
                const std::string& folder) override;

  // Runs as a message shows, so that a test can look at the window behind it.
  std::function<void(const std::string& text)> onMessage;

  std::vector<ShownPrompt> shown;
  std::vector<std::string> documentsOpened;
  bool openDocumentResult = true;
  // Pages shown in the program's own window, and what showPage answers.
  struct ShownPage {
    std::string title, html, folder;
  };
  std::vector<ShownPage> pagesShown;
  bool showPageResult = true;
  int eventsRun = 0;
  Date todayIs{2026, 12, 31};
  // Number of scripted answers not used yet.
  std::size_t pending() const { return script_.size(); }
  // Messages shown, texts only.
  std::vector<std::string> messages() const;

 private:
  struct Step {
    ShownPrompt::Kind kind;
    std::string answer;
    std::optional<std::string> path;
    Answer reply = Answer::OK;
    bool chosen = false;
    std::string expectedText;
    std::vector<PickStep> picks;
  };
  Step next(ShownPrompt::Kind kind, const std::string& what);
  std::deque<Step> script_;
};

}  // namespace kv
