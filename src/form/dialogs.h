// The one way the core asks the user anything, and the process services it
// needs (program folder, today, the desktop's document handler).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { OK, Cancel, Yes, No, Retry };
enum class Icon { None, Information, Warning, Critical, Question };

struct FileDialogSpec {
  std::string title;
  // The system's own filter text: "原始数据(*.DAT)|*.DAT|全部文件(*.*)|*.*".
  std::string filter;
  std::string defaultExt;  // as the system sets it ("DAT", "*.CSV")
  std::string startDir;
  bool mustExist = false;  // only existing files accepted
  bool helpButton = false;
  // Offers to create a file that does not exist yet (the chosen file is
  // appended to, never replaced, so no overwrite question is asked).
  bool createPrompt = false;
  // An open dialog that picks a file to be written into: it says 保存.
  bool writesInto = false;
  // A file the dialog offers chosen at first (empty: none).
  std::string startFile;
};

struct Date {
  int year = 0, month = 0, day = 0;
};

class Canvas;

// What an input box does with clicks on a drawing beside it while it is open.
class CanvasPicks {
 public:
  virtual ~CanvasPicks() = default;
  // A click at (x, y), in the drawing's units, while the box holds `text`:
  // the text the box holds after it (the same text when the click picks
  // nothing).
  virtual std::string click(double x, double y, const std::string& text) = 0;
  // The text the suggestion key puts into the box; empty: there is none.
  virtual std::string suggestion() = 0;
  // How finely the suggestion may divide, coarsest first, and the choice in
  // force; no choices: the box shows none.
  virtual std::vector<std::string> detailChoices() const { return {}; }
  virtual int detail() const { return 0; }
  // Another choice of detail, while the box holds `text`: the suggestion
  // follows at once; gives the text the box holds after it.
  virtual std::string chooseDetail(int /*choice*/, const std::string& text) { return text; }
};

// The key that puts the suggestion into an input box that takes picks.
inline const char* const kSuggestionKey = "F2";

// A small table of texts: a header row and rows of the same width.
struct TextTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Input box; a cancel gives an empty answer.
  virtual std::string inputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) = 0;
  // The layering input box: an input box as above that stays open beside
  // `canvas` and takes clicks on it, passing each to `picks` and showing the
  // text that gives; the key kSuggestionKey puts in picks.suggestion(). What
  // is typed still counts. Nothing else of the window takes input meanwhile.
  virtual std::string layeringInputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText, Canvas& /*canvas*/,
                                       CanvasPicks& /*picks*/) {
    return inputBox(prompt, title, defaultText);
  }
  // Shows a table of texts with a close button until the user closes it.
  virtual void showTable(const std::string& title, const TextTable& table) = 0;
  // Message box; an empty title shows the application's title "Korvane".
  virtual Answer messageBox(const std::string& text, const std::string& title = {},
                            Buttons buttons = Buttons::OK, Icon icon = Icon::None) = 0;
  // Open / save dialogs; nullopt on cancel. The path is absolute.
  virtual std::optional<std::string> openFile(const FileDialogSpec& request) = 0;
  virtual std::optional<std::string> saveFile(const FileDialogSpec& request) = 0;
  // The print dialog: true when the user chose a printer (kept for later
  // sheets). defaultFile: where printing to a file goes unless the user has
  // chosen a file already.
  virtual bool printDialog(const std::string& defaultFile = {}) = 0;
  // Shows the preview the printer canvas drew since beginPreview(); true when
  // the user printed from it (the sheet is then printed as by the print
  // command).
  virtual bool printPreview() { return false; }
  // Lets pending events run (repaint, input) in the middle of a command.
  virtual void letEventsRun() = 0;

  // Process services.
  virtual Date today() = 0;
  // Opens a document (a file path) with the desktop's handler; false on failure.
  virtual bool openDocument(const std::string& path) = 0;
  // Shows an HTML page (UTF-8) in a window of the program titled `title`,
  // its pictures looked up relative to `folder`; false when it cannot.
  virtual bool showPage(const std::string& /*title*/, const std::string& /*html*/,
                        const std::string& /*folder*/) {
    return false;
  }
};

}  // namespace kv
