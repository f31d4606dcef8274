// What every harness shares: a scratch program folder for the process, files
// written into it, and dialogs that answer every prompt as a user might.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "form/dialogs.h"
#include "form/form.h"

namespace kv::fuzz {

// The process's scratch folder, with the sample program folder's files in it.
const std::filesystem::path& scratch();
// Writes bytes to a file of the scratch folder and gives its path.
std::string put(const std::string& name, std::string_view bytes);
// Restores a scratch file to the sample program folder's copy.
void restore(const std::string& name);
// Removes a scratch file (an output of the run before).
void drop(const std::string& name);

// Dialogs with no one behind them, for the harnesses that drive a window
// without a user: input boxes are cancelled, message boxes take their
// first button, file dialogs are cancelled, no printer is chosen, no document
// opens. A derived class answers what it needs.
class NoUserDialogs : public Dialogs {
 public:
  std::string inputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  Answer messageBox(const std::string&, const std::string&, Buttons, Icon) override {
    return Answer::OK;
  }
  std::optional<std::string> openFile(const FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const FileDialogSpec&) override { return std::nullopt; }
  bool printDialog(const std::string&) override { return false; }
  void showTable(const std::string&, const TextTable&) override {}
  void letEventsRun() override {}
  Date today() override { return {}; }
  bool openDocument(const std::string&) override { return false; }
};

// Answers input boxes from a queue (then with an empty answer, as a cancel),
// every message box with its first button, file dialogs with the paths set.
class AnyDialogs : public NoUserDialogs {
 public:
  std::deque<std::string> inputs;
  std::optional<std::string> openPath, savePath;

  std::string inputBox(const std::string&, const std::string&, const std::string&) override;
  Answer messageBox(const std::string&, const std::string&, Buttons, Icon) override;
  std::optional<std::string> openFile(const FileDialogSpec&) override { return openPath; }
  std::optional<std::string> saveFile(const FileDialogSpec&) override { return savePath; }
  bool printDialog(const std::string&) override { return true; }
  Date today() override { return {2026, 12, 31}; }  // a report's date, the same every run
};

// Clicks a control when the user could reach it; true when it was clicked.
bool clickIfReachable(Form& f, const ControlId& key);

// Splits fuzz input at the first occurrence of a separator byte.
std::pair<std::string_view, std::string_view> cut(std::string_view data, char sep);

}  // namespace kv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
