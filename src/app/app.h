// The program's windows: the launcher, the two module windows it opens and
// their about boxes, each model with its FormView. A module window is made
// when it is first shown, brought forward while it is open, and made anew
// after it was closed.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "cpt/window.h"
#include "qtui/form_view.h"
#include "qtui/pdf_pages.h"
#include "qtui/site_window.h"
#include "shell/about.h"
#include "shell/launcher.h"
#include "soillab/window.h"

class QPrinter;

namespace kv::qtui {
class PrinterCanvas;
}  // namespace kv::qtui

namespace kv::app {

class App : public QObject {
  Q_OBJECT

 public:
  // `dialogs` and `printer` are the program's, shared by every window.
  App(std::string programDir, Dialogs& dialogs, qtui::PrinterCanvas& printer);
  ~App() override;

  void showLauncher();
  void openCpt();
  void openSoil();
  void showCptAbout();
  void showSoilAbout();
  // "场地分层与统计…": the site window on this result file, or asking for
  // result files when it is empty.
  void openSite(const std::string& resultFile);
  // "退出本系统": finishes an A3 page the print commands hold open, then ends
  // the program at once; no window's close handling runs.
  void exitProgram();

  shell::Launcher& launcher() { return launcher_; }
  qtui::FormView* launcherView() const { return launcherView_; }
  // The open windows, or nullptr.
  cpt::CptWindow* cpt() const { return cpt_.model.get(); }
  soil::SoilWindow* soil() const { return soil_.model.get(); }
  qtui::FormView* cptView() const { return cpt_.view; }
  qtui::FormView* soilView() const { return soil_.view; }
  qtui::FormView* cptAboutView() const { return cptAbout_.view; }
  qtui::FormView* soilAboutView() const { return soilAbout_.view; }

 signals:
  // The program is to end (the launcher's exit button or its window closed).
  void exitRequested();

 private:
  // A window model and its view; the view goes first when it closes, since
  // the model owns the Form the view shows.
  template <class Model>
  struct Window {
    std::unique_ptr<Model> model;
    QPointer<qtui::FormView> view;
  };
  template <class Model>
  bool raise(Window<Model>& w);
  template <class Model>
  void attach(Window<Model>& w, qtui::FormView* view);

  std::string programDir_;
  Dialogs& dialogs_;
  qtui::PrinterCanvas& printer_;
  qtui::PdfPageFile resultPages_;
  shell::Launcher launcher_;
  QPointer<qtui::FormView> launcherView_;
  Window<cpt::CptWindow> cpt_;
  Window<soil::SoilWindow> soil_;
  Window<shell::CptAbout> cptAbout_;
  Window<shell::SoilAbout> soilAbout_;
  QPointer<qtui::SiteWindow> site_;
};

}  // namespace kv::app
