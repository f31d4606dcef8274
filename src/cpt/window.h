// The CPT window: its controls, menus and settlement panel as a Form, and the
// procedures behind its commands (data and result files, hole navigation,
// layering, summary table, settlement).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpt/state.h"
#include "form/canvas.h"
#include "form/dialogs.h"
#include "form/form.h"
#include "textio/textfile.h"

#include "cpt/hole_file.h"

namespace kv::cpt {

class PreviewPicks;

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
  int dataLine() const;

  // The window's load handler.
  void load();

  // Shows the about box; set by the launcher. Empty: the menu item does nothing.
  std::function<void()> showAbout;

  // Opens the site window ("场地分层与统计…") on the result file given, or
  // asks for result files when it is empty; set by the Qt layer. Empty: the
  // menu item does nothing.
  std::function<void(const std::string& resultFile)> openSite;
  // The open result file, or "" while none (no file, or a data file) is open.
  std::string openResultFile() const;
  // Opens the window 剖面图 on a result file ("其他选项" → "剖面图…": the open
  // result file, or one the user chooses); set by the program. Empty: the
  // menu item does nothing.
  std::function<void(const std::string& rlt)> openProfile;

  // Prints the sheet of every hole of the result file rlt into the PDF file
  // pdf (A3 pairs when paperA3) and returns the number of sheets; throws
  // std::exception with the user's message, leaving no file. Set by the Qt
  // layer; empty: "全部孔输出到PDF…" does nothing.
  std::function<int(const std::string& rlt, const std::string& pdf, bool paperA3)> exportSheets;

  // Where the chart area ends: the left edge of the frames at the right edge,
  // in the window's unit, or -1 while they are hidden. Told again to
  // chartAreaChanged, set by the Qt layer, whenever those frames change.
  double chartAreaRight() const;
  std::function<void(double right)> chartAreaChanged;
  // Takes the warning about a file that looks like UTF-8 in the place of the
  // message box: the windows of the tools, which read on without a user.
  std::function<void(const std::string& text)> utf8Warned;
  // The program ends: a sheet left on a half-filled A3 page goes to the
  // printer. Throws CanvasError when the printer fails.
  void finishPrinting();

  // --- procedures ---
  void Init_Window();
  void Clear_Hole();
  void Initialise();      // "初始化程序"
  void Open_Data_File();  // "打开数据文件"
  // Whether a calculation draws its chart: not for the holes the go-to
  // search passes, whose charts would be cleared before anyone saw them.
  enum class Drawing { Shown, Unseen };
  void Next_Hole(Drawing drawing = Drawing::Shown);
  void Goto_Hole();                                        // "转到此孔"
  void Begin_Calculate(Drawing drawing = Drawing::Shown);  // "开始计算、绘图"
  void Divide_Layers();
  void Write_Summary();  // the summary step after the layer means
  void Puthead_Tofile();
  // The summary table's file: a name without a folder lies beside the data file.
  std::filesystem::path summaryPath() const;
  // The full path of the summary table, while it is on, in the tooltip of Frame1.
  void showSummaryPath();
  void Save_Result();
  // The statistics of the current hole's layers, as a table ("分层统计").
  void Show_Layer_Statistics();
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
  // Warns once when the file about to be read looks like UTF-8; it is read
  // as GBK all the same.
  void warnIfUtf8(const std::string& path);
  void reportWrite(const WriteError& e, const std::string& what);
  void closeDataFile();
  bool dataAtEnd() const;
  // True when `path` names the open data or result file.
  bool isDataFile(const std::string& path) const;
  // The open data file; ReadError when it has been closed.
  HoleFile& openData();
  // The hole header's fields in the description boxes, with these numbers;
  // a box that already shows its text runs no handler.
  void showHead(const Value& depth, const Value& factor);
  // The hole read, its file's names and its header in the boxes.
  void showHoleHead();
  bool resultMode() const;
  std::string holeLine() const;
  // The layering input box: beside the preview it takes picks on the curve.
  std::string layeringBox(const std::string& prompt, const std::string& title);
  // The statistics of each layer in a tooltip over its band of the chart.
  void showLayerTips();
  // Clears the chart and what assistive technology reads of it.
  void clearChart();
  // The PDF file the print dialog offers: the data file's name with .pdf.
  std::string defaultPrintFile() const;

  // Thrown to end a command whose message the user has already seen.
  struct Stopped {};

  Dialogs& dialogs_;
  Canvas& screen_;
  Canvas& printer_;
  std::string programDir_;
  Form form_;
  // The controls every hole sets, found once: a go-to sets them for each hole
  // it passes.
  struct HoleControls {
    explicit HoleControls(Form& f);
    ControlRef no, location, date, elevation, depth, factor, compiledBy, checkedBy;
    ControlRef next, nextRlt, print, printMenu, previewMenu;
  };
  std::optional<HoleControls> hole_;
  CptState st_;
  std::unique_ptr<HoleFile> data_;
  int closedLine_ = 0;  // the last line read of the file closed last
  // The picks on the preview while the calculation asks for the layering.
  std::unique_ptr<PreviewPicks> picks_;
  // What the layering line of the hole just read gave to tell, told when
  // the hole is calculated.
  std::vector<HoleMessage> layeringTold_;
};

}  // namespace kv::cpt
