// The soil-test window frmshd: its controls, commands and procedures. One
// sample at a time goes from the data file through the check frame into the
// summary file and the calculation report.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/canvas.h"
#include "form/dialogs.h"
#include "form/form.h"
#include "form/page_file.h"
#include "soillab/calc.h"
#include "soillab/controls.h"
#include "soillab/plots.h"
#include "soillab/state.h"
#include "textio/textfile.h"

namespace kv::soil {

// The limits' label as every reset leaves it.
inline constexpr const char* kLimitsResetCaption = "WL=  WP=";

class SoilWindow {
 public:
  SoilWindow(Dialogs& d, Canvas& background, std::string programDir);

  Form& form() { return form_; }
  const Form& form() const { return form_; }
  SoilRecord& state() { return st_; }
  const SoilRecord& state() const { return st_; }
  const std::string& programDir() const { return programDir_; }
  bool dataFileOpen() const { return data_ != nullptr; }

  // The window's load handler: the start state and the background's font.
  void load();
  // Set by the launcher: shows the about box.
  std::function<void()> showAbout;
  // Where a place on the background lies in the window's unit, when the
  // controls are drawn at another scale than the background's lines; set by
  // the view's owner. Empty: at the same place.
  std::function<Geometry(const Geometry&)> backgroundToForm;
  // Places the plots' panel beside the check frame and the lines printed on
  // the window; again whenever the controls' scale changes.
  void placePlots();

  // Procedures.
  void Clear_Sample();
  void End_Of_Data();
  void Load_Libraries();
  // False when the record could not be read (the user was told).
  bool Read_Sample();
  bool Calculate_Sample();
  void Mean_Gs();
  void Mean_Rho();
  void Mean_W();
  void Calculate_Limits();
  // The sample as the plots draw it: the record and the limit rows' boxes.
  SoilPlotState plotState() const;

  // The report name formed from a summary path; empty when it cannot be formed.
  static std::string reportName(const std::string& summaryPath);
  // The results pages' file beside the summary, named as the report is.
  static std::string pagesName(const std::string& summaryPath);

  // Set by the program: where every stored sample's results page is added
  // (none: no pages are made).
  PageFile* resultPages = nullptr;

 private:
  void declareControls();
  void wireHandlers();
  void onResize();
  // Draws the plots anew, and tells assistive technology what they show.
  void showPlots();

  // Commands.
  void cmdmain_init();
  void cmdinit_ok();
  void cmdinit_cancel();
  void cmdmain_openfile();
  void cmdmain_calculate();
  void cmdsavetofile();
  void cmdnosave();
  // After a sample is stored or dropped: focus where the user goes on.
  void focusNextSample();
  void cmdmain_next();
  void mnumenu_button();

  // The check frame's rows the user confirmed, as their 确认 boxes stand.
  ConfirmedRows confirmedRows() const;
  // One of the check frame's means: the single quotient of the rows' single
  // sum and count (0 without rows); the label shows scale times it.
  void showMean(const std::vector<double>& rows, Value& mean, Key<ControlKind::Label> label,
                const std::string& prefix, float scale);
  // Fills one row of the check frame.
  void fillRow(const ctl::TestRows& test, int k, const Value& no, const Value& value, double scale,
               const std::string& caption);
  // One library file; false when loading stopped with a message, which
  // names the `later` libraries as not read.
  bool loadLibrary(const Value& path, int kind, const std::string& later);
  // Resolves a program-folder file, matching the name without regard to case
  // when the exact name is absent.
  std::string programFile(const std::string& name) const;
  // "（试样编号 …）" for messages, empty before the number was read.
  std::string sampleName() const;
  // Window lines 1 to 7 of the summary, from the results as they stand.
  std::vector<std::vector<PrintItem>> windowLines() const;
  // Appends the row to the summary file and the sample's block to the
  // report, both or neither: a summary row whose report failed is taken
  // back. False when the sample was not stored (the user was told).
  bool storeSample(const std::string& summary, const std::string& report,
                   const std::vector<Value>& row, const RecordWriter& block);
  // The header rows a new summary file starts with, and the heading block
  // of a new report: each append puts them first when it finds its file empty.
  RecordWriter summaryHeading() const;
  RecordWriter reportHeading();
  // The sample's block of the report (its writers recompute the means from
  // the rows confirmed).
  RecordWriter sampleBlock();
  // Adds the stored sample's page, its report block and plots, to `path`;
  // a failure is told and leaves the summary and the report as they are.
  void addResultsPage(const std::string& path, const RecordWriter& block);
  static std::string besideSummary(const std::string& summaryPath, const char* extension);
  // A warning the user acknowledges: how every failing step is reported.
  void tell(const std::string& text);

  Dialogs& dialogs_;
  Canvas& background_;
  std::string programDir_;
  Form form_;
  SoilRecord st_;
  // Where the lines the last save printed on the window lie (background unit).
  Geometry printed_;
  std::unique_ptr<TextReader> data_;
  int sampleOrdinal_ = 0;  // samples read from the open data file
};

}  // namespace kv::soil
