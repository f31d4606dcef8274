// The CPT window: its controls, menus and settlement panel as a Form, and the
// procedures behind its commands (data and result files, hole navigation,
// layering, summary table, settlement).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cpt/state.h"
#include "form/canvas.h"
#include "form/dialogs.h"
#include "form/form.h"
#include "textio/textfile.h"

namespace kv::cpt {

class CptWindow {
 public:
  CptWindow(Dialogs& d, Canvas& screen, Canvas& printer, std::string programDir);
  ~CptWindow();

  Form& form() { return form_; }
  CptState& state() { return st_; }
  const std::string& programDir() const { return programDir_; }
  // True while a data or result file is open.
  bool dataFileOpen() const { return data_ != nullptr; }
  // The line of the data file read last (0 before the first).
  int dataLine() const { return bufferLine_; }

  // The window's load handler.
  void load();

  // Shows the about box; set by the launcher. Empty: the menu item does nothing.
  std::function<void()> showAbout;

  // Prints the sheet of every hole of the result file rlt into the PDF file
  // pdf (A3 pairs when paperA3) and returns the number of sheets; throws
  // std::exception with the user's message, leaving no file. Set by the Qt
  // layer; empty: "全部孔输出到PDF…" does nothing.
  std::function<int(const std::string& rlt, const std::string& pdf, bool paperA3)> exportSheets;

  // --- procedures ---
  void Init_Window();
  void Clear_Hole();
  void Initialise();      // "初始化程序"
  void Open_Data_File();  // "打开数据文件"
  void Next_Hole();
  void Read_Head();
  void Read_Ci();
  void Read_Dij();
  void Goto_Hole();        // "转到此孔"
  void Begin_Calculate();  // "开始计算、绘图"
  void Divide_Layers();
  void Write_Summary();  // the summary step after the layer means
  void Puthead_Tofile();
  // The summary table's file: a name without a folder lies beside the data file.
  std::filesystem::path summaryPath() const;
  // The full path of the summary table, while it is on, in the tooltip of Frame1.
  void showSummaryPath();
  void Save_Result();
  void Print_Command();    // "打印"
  void Preview_Command();  // "打印预览"
  void Export_Command();   // "全部孔输出到PDF…"
  void Show_Or_Hide();
  void Open_Settlement();
  void Close_Settlement();
  void Compute_Settlement();
  void Window_Resize();

 private:
  void declareControls();
  void wireHandlers();
  // Runs a command to its end; read and write failures stop it with a message.
  void command(const std::function<void()>& body);
  // Runs one step of a command; a failure is reported and gives false. A read
  // error of the data file closes that file when closeFailedData is set.
  bool guarded(const std::function<void()>& body, bool closeFailedData);
  // The file dialog of the open and save commands, starting in the program folder.
  FileDialogSpec fileDialog(const std::string& title, const std::string& filter,
                            const std::string& defaultExt) const;
  void reportRead(const ReadError& e);
  void reportWrite(const WriteError& e, const std::string& what);
  void closeDataFile();
  bool dataAtEnd() const;
  // True when `path` names the open data or result file.
  bool isDataFile(const std::string& path) const;
  std::string readDataLine();
  bool resultMode() const;
  std::string holeLine() const;
  // The PDF file the print dialog offers: the data file's name with .pdf.
  std::string defaultPrintFile() const;

  // Thrown to end a command whose message the user has already seen.
  struct Stopped {};

  Dialogs& dialogs_;
  Canvas& screen_;
  Canvas& printer_;
  std::string programDir_;
  Form form_;
  CptState st_;
  // TEMPORARY, to be removed once the command files use the names above.
  CptState& s_ = st_;
  Dialogs& dlg_ = dialogs_;
  std::unique_ptr<TextReader> data_;
  int bufferLine_ = 0;  // line of the data file that LineBuffer came from
  // Whether the current hole's layering line has been taken from the file,
  // so a further calculation of the hole uses it again instead of reading on,
  // and whether it was refused (the hole then stays without layers).
  enum class FileLayering { Unread, Accepted, Rejected };
  FileLayering layering_ = FileLayering::Unread;
};

}  // namespace kv::cpt
