// The window 场地分层统计: a view over the site core. The holes of one or
// more result files with their layers and site-layer codes, the statistics
// of every code, the soil samples of a soil summary with theirs; codes typed
// or chosen, values excluded, codes saved beside the files (never the result
// file itself), the tables exported and printed.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "form/canvas.h"
#include "form/dialogs.h"
#include "site/holes.h"
#include "site/soil_codes.h"
#include "site/tables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kv::qtui {

class SiteTableModel;

class SiteWindow : public QMainWindow {
 public:
  // `printer` is the program's printer canvas, shared with the other windows.
  SiteWindow(std::string programDir, Dialogs& dialogs, Canvas& printer, QWidget* parent = nullptr);
  ~SiteWindow() override;

  // Opens the holes of these result files as one site, in this order, with
  // the codes of their codes files; false (the user told why) when refused.
  bool openResults(const std::vector<std::string>& files);
  // Opens a soil summary (S.CSV) with its codes (S.LYR).
  bool openSoil(const std::string& summary);
  // Asks for result files and opens them ("打开结果文件…").
  void chooseResults();

  // The file dialog of several result files; tests replace it. Empty: cancelled.
  std::function<std::vector<std::string>()> askResultFiles;
  // Runs before a print is drawn: a page another window holds open is ended.
  std::function<void()> beforePrint;

  const site::Site& site() const { return site_; }
  const site::SoilSummary& soil() const { return soil_; }
  // Code changes not yet saved.
  bool modified() const { return siteChanged_ || soilChanged_; }

  // The views, for tests and screenshots.
  QTableView* holesView() const { return holesView_; }
  QTableView* statisticsView() const { return statsView_; }
  QTableView* samplesView() const { return samplesView_; }
  QTableView* soilStatisticsView() const { return soilStatsView_; }
  QTabWidget* tabs() const { return tabs_; }

  // The commands of the buttons, on the tab shown.
  void suggest();      // "建议编码"
  bool saveCodes();    // "保存编码"
  void exportCsv();    // "导出CSV…"
  void exportExcel();  // "导出Excel…"
  // "剖面图": the window 剖面图 over the site's result files, once the codes
  // are saved (asked); the window, or nullptr when none opened.
  QWidget* openProfile();
  void printPreview();
  void print();
  // Sets a hole layer's code / excluded flag as the user does; false (told)
  // when the code cannot be kept.
  bool setCode(std::size_t hole, std::size_t layer, const std::string& code);
  void setExcluded(std::size_t hole, std::size_t layer, bool excluded);
  bool setSoilCode(std::size_t sample, const std::string& code);
  void setSoilExcluded(std::size_t sample, bool excluded);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool soilShown() const;
  void build();
  void refreshSite();
  void refreshSoil();
  void fillEditor();
  void editorToCell();
  void cellToEditor();
  // The statistics table of the tab shown, with its heading for the print.
  site::Table printedTable() const;
  std::vector<std::string> printedFiles() const;
  bool drawPrint();
  void tell(const std::string& title, const std::vector<std::string>& lines);
  // The file to export to, or nothing: cancelled, or one of the files the
  // window reads, refused with a message (the export would replace it).
  std::optional<std::string> askSave(const std::string& title, const std::string& filter,
                                     const std::string& ext, const std::string& start);
  void report(const std::exception& e, const std::string& what);

  std::string programDir_;
  Dialogs& dialogs_;
  Canvas& printer_;
  site::Site site_;
  site::SoilSummary soil_;
  bool siteOpen_ = false, soilOpen_ = false;
  bool siteChanged_ = false, soilChanged_ = false;
  int syncing_ = 0;

  QTabWidget* tabs_ = nullptr;
  QLabel* filesLabel_ = nullptr;
  QLabel* soilLabel_ = nullptr;
  QTableView* holesView_ = nullptr;
  QTableView* statsView_ = nullptr;
  QTableView* samplesView_ = nullptr;
  QTableView* soilStatsView_ = nullptr;
  SiteTableModel* holes_ = nullptr;
  SiteTableModel* stats_ = nullptr;
  SiteTableModel* samples_ = nullptr;
  SiteTableModel* soilStats_ = nullptr;
  // The editor of the hole layer chosen: hole, layer, code, excluded.
  QComboBox* holeBox_ = nullptr;
  QComboBox* layerBox_ = nullptr;
  QComboBox* codeBox_ = nullptr;
  QCheckBox* excludedBox_ = nullptr;
};

}  // namespace kv::qtui
