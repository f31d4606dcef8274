#include "app/app.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

#include "app/sheet_export.h"
#include "qtui/printer_canvas.h"
#include "qtui/profile_window.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "soillab/controls.h"

namespace kv::app {

App::App(std::string programDir, Dialogs& dialogs, qtui::PrinterCanvas& printer)
    : programDir_(std::move(programDir)),
      dialogs_(dialogs),
      printer_(printer),
      launcher_(programDir_) {
  launcher_.openCpt = [this] { openCpt(); };
  launcher_.openSoil = [this] { openSoil(); };
  launcher_.exitProgram = [this] { exitProgram(); };
}

App::~App() {
  // Views before the models whose Forms they show.
  delete site_.data();
  for (qtui::FormView* v : {cptAbout_.view.data(), soilAbout_.view.data(), cpt_.view.data(),
                            soil_.view.data(), launcherView_.data()})
    delete v;
}

void App::showLauncher() {
  if (!launcherView_) {
    launcherView_ = new qtui::FormView(launcher_.form());
    // A launcher closed by the window manager ends the program too.
    connect(launcherView_, &qtui::FormView::closed, this, [this] { exitProgram(); });
  }
  launcherView_->present();
}

template <class Model>
bool App::raise(Window<Model>& w) {
  if (!w.view) return false;
  w.view->present();
  return true;
}

template <class Model>
void App::attach(Window<Model>& w, qtui::FormView* view) {
  w.view = view;
  connect(view, &qtui::FormView::closed, this, [this, &w, view] {
    // The close runs inside one of the window's own handlers: let it return
    // before the view and then its model go.
    view->deleteLater();
    connect(view, &QObject::destroyed, this, [&w] { w.model.reset(); });
  });
  view->present();
}

void App::openCpt() {
  if (raise(cpt_)) return;
  auto* canvas = new qtui::ScreenCanvas(Unit::Millimetres);
  cpt_.model = std::make_unique<cpt::CptWindow>(dialogs_, *canvas, printer_, programDir_);
  cpt_.model->showAbout = [this] { showCptAbout(); };
  cpt_.model->openSite = [this](const std::string& file) { openSite(file); };
  auto* view = new qtui::FormView(cpt_.model->form(), canvas);
  cpt_.model->exportSheets = [this, view](const std::string& rlt, const std::string& pdf,
                                          bool paperA3) {
    QProgressDialog progress(QStringLiteral("正在输出成果图…"), QStringLiteral("取消"), 0, 0, view);
    progress.setWindowTitle(QStringLiteral("全部孔输出到PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    return exportSheetsToPdf(
        {rlt}, qtui::qs(pdf), paperA3, programDir_,
        [&progress](int k, int n, const std::string& hole) {
          progress.setMaximum(n);
          progress.setLabelText(QStringLiteral("孔 %1/%2：%3").arg(k).arg(n).arg(qtui::qs(hole)));
          // Repaints the dialog and takes a cancel.
          progress.setValue(k - 1);
          QCoreApplication::processEvents();
          return !progress.wasCanceled();
        });
  };
  cpt_.model->openProfile = [this, view](const std::string& rlt) {
    qtui::openProfileWindow(view, {rlt}, programDir_);
  };
  // The chart area is what the frames at the right edge leave free.
  canvas->setZoomable(true);
  QPointer<qtui::FormView> v(view);
  cpt_.model->chartAreaChanged = [v, canvas](double right) {
    if (v) canvas->setFreeWidth(right < 0 ? -1 : v->toPixelsX(right));
  };
  // The same place lies at other pixels once the controls are scaled anew.
  connect(view, &qtui::FormView::rescaled, this, [this] {
    if (cpt_.model) cpt_.model->chartAreaChanged(cpt_.model->chartAreaRight());
  });
  cpt_.model->load();
  attach(cpt_, view);
}

void App::openSoil() {
  if (raise(soil_)) return;
  auto* canvas = new qtui::ScreenCanvas(Unit::Twips);
  soil_.model = std::make_unique<soil::SoilWindow>(dialogs_, *canvas, programDir_);
  soil_.model->showAbout = [this] { showSoilAbout(); };
  soil_.model->resultPages = &resultPages_;
  auto* view = new qtui::FormView(soil_.model->form(), canvas);
  // The lines on the background keep their size where the controls are scaled.
  QPointer<qtui::FormView> v(view);
  soil_.model->backgroundToForm = [v, canvas](const Geometry& g) {
    if (!v) return g;
    const double x = v->fromPixelsX(canvas->toPixelsX(g.left));
    const double y = v->fromPixelsY(canvas->toPixelsY(g.top));
    return Geometry{x, y, v->fromPixelsX(canvas->toPixelsX(g.left + g.width)) - x,
                    v->fromPixelsY(canvas->toPixelsY(g.top + g.height)) - y};
  };
  connect(view, &qtui::FormView::rescaled, this, [this] {
    if (soil_.model) soil_.model->placePlots();
  });
  soil_.model->load();
  attach(soil_, view);
}

void App::showCptAbout() {
  if (raise(cptAbout_)) return;
  cptAbout_.model = std::make_unique<shell::CptAbout>(dialogs_, programDir_);
  attach(cptAbout_, new qtui::FormView(cptAbout_.model->form()));
}

void App::showSoilAbout() {
  if (raise(soilAbout_)) return;
  soilAbout_.model = std::make_unique<shell::SoilAbout>(dialogs_, programDir_);
  attach(soilAbout_, new qtui::FormView(soilAbout_.model->form()));
}

void App::openSite(const std::string& resultFile) {
  const bool made = !site_;
  if (made) {
    site_ = new qtui::SiteWindow(programDir_, dialogs_, printer_);
    site_->setAttribute(Qt::WA_DeleteOnClose);
    // The statistics start a page of their own: a sheet on a half-filled A3
    // page goes to the printer first.
    site_->beforePrint = [this] {
      if (cpt::CptWindow* w = cpt(); w && printer_.documentOpen()) w->finishPrinting();
    };
  }
  site_->showMaximized();
  site_->raise();
  site_->activateWindow();
  // After the menu's command has returned: the reading may ask or tell.
  QPointer<qtui::SiteWindow> w(site_);
  QTimer::singleShot(0, site_, [w, resultFile, made] {
    if (!w) return;
    if (!resultFile.empty()) {
      if (w->site().files != std::vector<std::string>{resultFile}) w->openResults({resultFile});
    } else if (made) {
      w->chooseResults();
    }
  });
}

void App::exitProgram() {
  if (cpt::CptWindow* w = cpt()) {
    // The one thing not left undone: a sheet on a half-filled A3 page.
    try {
      w->finishPrinting();
    } catch (const CanvasError&) {
      // The printer is gone; the program still ends as asked.
    }
  }
  emit exitRequested();
}

}  // namespace kv::app
