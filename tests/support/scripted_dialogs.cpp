/*
 * Plays the user's part: the scripting methods queue Steps in script_ and return *this so that
 * calls chain, and each prompt override takes its answer from the front of that queue through
 * next(). A prompt is added to shown before next() runs, so one that throws can still be inspected
 * there. openDocument and showPage bypass the script; they log the call and return a preset
 * result.
 */
#include "support/scripted_dialogs.h"

namespace kv {

namespace {
const char* kindName(ShownPrompt::Kind k) {
  switch (k) {
    case ShownPrompt::Kind::Input:
      return "input box";
    case ShownPrompt::Kind::Message:
      return "message box";
    case ShownPrompt::Kind::Open:
      return "open dialog";
    case ShownPrompt::Kind::Save:
      return "save dialog";
    case ShownPrompt::Kind::Print:
      return "print dialog";
    case ShownPrompt::Kind::Preview:
      return "print preview";
    case ShownPrompt::Kind::Table:
      return "table";
  }
  // Reached only by a value outside the enumerators; with no default case above, a compiler can
  // warn when a new Kind has no name.
  return "prompt";
}
}  // namespace

ScriptedDialogs& ScriptedDialogs::input(std::string answer) {
  script_.push_back({ShownPrompt::Kind::Input, std::move(answer)});
  return *this;
}

// The step has kind Input, like one from input(), so order alone decides which box takes it. A
// plain inputBox that meets it returns the empty answer and ignores the picks. With no steps,
// layeringInputBox returns that empty answer too, whatever accept says.
ScriptedDialogs& ScriptedDialogs::layering(std::vector<PickStep> steps, bool accept) {
  Step s{ShownPrompt::Kind::Input};
  s.picks = std::move(steps);
  s.chosen = accept;
  script_.push_back(std::move(s));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::table() {
  script_.push_back({ShownPrompt::Kind::Table});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::message(Answer answer, std::string expectedText) {
  Step s{ShownPrompt::Kind::Message};
  s.reply = answer;
  s.expectedText = std::move(expectedText);
  script_.push_back(std::move(s));
  return *this;
}

// std::nullopt is handed back unchanged by openFile, as the result of a dialog where no file was
// chosen.
ScriptedDialogs& ScriptedDialogs::open(std::optional<std::string> path) {
  Step s{ShownPrompt::Kind::Open};
  s.path = std::move(path);
  script_.push_back(std::move(s));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::save(std::optional<std::string> path) {
  Step s{ShownPrompt::Kind::Save};
  s.path = std::move(path);
  script_.push_back(std::move(s));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::print(bool chosen) {
  Step s{ShownPrompt::Kind::Print};
  s.chosen = chosen;
  script_.push_back(std::move(s));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::preview(bool prints) {
  Step s{ShownPrompt::Kind::Preview};
  s.chosen = prints;
  script_.push_back(std::move(s));
  return *this;
}

// Steps are used strictly first in, first out. `what` serves only the exception's message and
// plays no part in the matching.
ScriptedDialogs::Step ScriptedDialogs::next(ShownPrompt::Kind kind, const std::string& what) {
  if (script_.empty())
    throw UnexpectedPrompt(std::string("unexpected ") + kindName(kind) + ": " + what);
  // Checked before the step is taken, so a wrong prompt leaves it whole.
  if (script_.front().kind != kind)
    throw UnexpectedPrompt(std::string("expected a ") + kindName(script_.front().kind) +
                           ", got a " + kindName(kind) + ": " + what);
  Step s = std::move(script_.front());
  script_.pop_front();
  return s;
}

std::string ScriptedDialogs::inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) {
  shown.push_back({ShownPrompt::Kind::Input, prompt, title, defaultText});
  return next(ShownPrompt::Kind::Input, prompt).answer;
}

std::string ScriptedDialogs::layeringInputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText, Canvas&,
                                              CanvasPicks& picks) {
  shown.push_back({ShownPrompt::Kind::Input, prompt, title, defaultText});
  Step s = next(ShownPrompt::Kind::Input, prompt);
  // A step scripted with input() has no picks; its answer is returned without touching the canvas
  // picks.
  if (s.picks.empty()) return s.answer;
  std::string text = defaultText;
  for (const PickStep& p : s.picks) {
    switch (p.kind) {
      case PickStep::Kind::Click:
        // The click gets the text as earlier steps left it, and its result replaces the whole
        // text: after typed("1.5"), click() receives "1.5".
        text = picks.click(p.x, p.y, text);
        break;
      case PickStep::Kind::Type:
        text = p.text;
        break;
      case PickStep::Kind::Suggest:
        // An empty suggestion keeps the current text, yet the step is still recorded below, so
        // texts gets one entry per step.
        if (const std::string t = picks.suggestion(); !t.empty()) text = t;
        break;
    }
    // shown.back() is this box's own entry only while click() and suggestion() raise no prompt of
    // their own.
    shown.back().texts.push_back(text);
  }
  // Cancelling gives the same empty string as accepting an empty text; the recorded texts tell the
  // two apart.
  return s.chosen ? text : std::string();
}

void ScriptedDialogs::showTable(const std::string& title, const TextTable& table) {
  std::string text;
  // Flattens the table into one string, header first: header a, b and row 1, 2 become two lines,
  // each with a tab between its cells and a newline at its end.
  auto row = [&text](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
    text += "\n";
  };
  row(table.header);
  for (const auto& r : table.rows) row(r);
  shown.push_back({ShownPrompt::Kind::Table, text, title});
  next(ShownPrompt::Kind::Table, title);
}

Answer ScriptedDialogs::messageBox(const std::string& text, const std::string& title,
                                   Buttons buttons, Icon) {
  ShownPrompt p{ShownPrompt::Kind::Message, text, title};
  p.buttons = buttons;
  shown.push_back(p);
  // Runs before the script is consulted, so it also sees an unexpected message, and pending()
  // still counts this message's step. A prompt raised from here would take that step first.
  if (onMessage) onMessage(text);
  Step s = next(ShownPrompt::Kind::Message, text);
  // Unlike a wrong kind, a wrong text is found after next() has removed the step, so the script
  // has already moved on.
  if (!s.expectedText.empty() && s.expectedText != text)
    throw UnexpectedPrompt("message \"" + text + "\" where \"" + s.expectedText +
                           "\" was expected");
  return s.reply;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogSpec& request) {
  ShownPrompt p{ShownPrompt::Kind::Open, {}, request.title};
  p.file = request;
  shown.push_back(p);
  return next(ShownPrompt::Kind::Open, request.title).path;
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogSpec& request) {
  ShownPrompt p{ShownPrompt::Kind::Save, {}, request.title};
  p.file = request;
  shown.push_back(p);
  return next(ShownPrompt::Kind::Save, request.title).path;
}

bool ScriptedDialogs::printDialog(const std::string& defaultFile) {
  // The default file name is kept in the prompt's text field; title stays empty.
  shown.push_back({ShownPrompt::Kind::Print, defaultFile});
  return next(ShownPrompt::Kind::Print, "print").chosen;
}

bool ScriptedDialogs::printPreview() {
  shown.push_back({ShownPrompt::Kind::Preview});
  return next(ShownPrompt::Kind::Preview, "preview").chosen;
}

bool ScriptedDialogs::openDocument(const std::string& path) {
  documentsOpened.push_back(path);
  return openDocumentResult;
}

bool ScriptedDialogs::showPage(const std::string& title, const std::string& html,
                               const std::string& folder) {
  pagesShown.push_back({title, html, folder});
  return showPageResult;
}

// Includes messages whose messageBox call went on to throw, since they were recorded first.
std::vector<std::string> ScriptedDialogs::messages() const {
  std::vector<std::string> out;
  for (const auto& p : shown)
    if (p.kind == ShownPrompt::Kind::Message) out.push_back(p.text);
  return out;
}

}  // namespace kv
