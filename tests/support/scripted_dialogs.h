// Dialogs for tests: answers prompts from a script, in order, and fails loudly
// (throws UnexpectedPrompt) on a prompt the script does not expect. Every
// prompt shown is kept, so tests can check texts and titles.
#pragma once

#include <deque>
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
  enum class Kind { Input, Message, Open, Save, Print, Preview } kind;
  std::string text;   // prompt or message text
  std::string title;  // title (file dialogs: their title)
  std::string defaultText;
  Buttons buttons = Buttons::OK;
  FileDialogSpec file;
};

class ScriptedDialogs : public Dialogs {
 public:
  // Script the next answers. A message expectation may name the text it must
  // show (empty: any text).
  ScriptedDialogs& input(std::string answer);
  ScriptedDialogs& message(Answer answer = Answer::OK, std::string expectedText = {});
  ScriptedDialogs& open(std::optional<std::string> path);
  ScriptedDialogs& save(std::optional<std::string> path);
  ScriptedDialogs& print(bool chosen);
  // The print preview: whether the user prints from it.
  ScriptedDialogs& preview(bool prints);

  std::string inputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;
  Answer messageBox(const std::string& text, const std::string& title = {},
                    Buttons buttons = Buttons::OK, Icon icon = Icon::None) override;
  std::optional<std::string> openFile(const FileDialogSpec& request) override;
  std::optional<std::string> saveFile(const FileDialogSpec& request) override;
  bool printDialog(const std::string& defaultFile = {}) override;
  bool printPreview() override;
  void letEventsRun() override { ++eventsRun; }
  Date today() override { return todayIs; }
  bool openDocument(const std::string& path) override;

  std::vector<ShownPrompt> shown;
  std::vector<std::string> documentsOpened;
  bool openDocumentResult = true;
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
  };
  Step next(ShownPrompt::Kind kind, const std::string& what);
  std::deque<Step> script_;
};

}  // namespace kv
