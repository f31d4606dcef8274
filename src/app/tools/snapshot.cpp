// Saves pictures of the program's windows as a user meets them, for the
// README and the help page:
//   korvane_snapshot <folder>
// writes launcher.png, cpt.png (a result file's first hole charted),
// soil.png (the first sample of the example file being checked), the two
// about boxes, and soil-checking.png (a later sample checked after two were
// stored, one row dropped) with soil-lines.png (its check frame closed) and
// soil-library.png (the library frame open). Run it beside the program folder (the build copies it
// there), under xvfb-run on a machine without a display.
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/app.h"
#include "cpt/controls.h"
#include "qtui/fonts.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_text.h"
#include "qtui/translations.h"
#include "soillab/controls.h"
#include "support/scripted_dialogs.h"

namespace {

bool save(QWidget* w, const QString& folder, const char* name) {
  QCoreApplication::processEvents();
  const QString path = folder + QLatin1Char('/') + QLatin1String(name);
  const bool ok = w && w->grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  kv::qtui::installTranslations(app);
  kv::qtui::installFontSubstitutions();
  const std::string dir = kv::qtui::ss(QCoreApplication::applicationDirPath());
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  QTemporaryDir scratch;

  // The files a user would choose in the dialogs.
  kv::ScriptedDialogs dialogs;
  dialogs.open(dir + "/examples/CPT-SAMPLE.RLT").open(dir + "/examples/SOIL-SAMPLE.DAT");
  QPrinter printer(QPrinter::HighResolution);
  kv::qtui::PrinterCanvas printerCanvas(printer);
  kv::app::App windows(dir, dialogs, printerCanvas);

  int rc = 0;
  QTimer::singleShot(300, [&] {
    windows.showLauncher();
    rc |= !save(windows.launcherView(), out, "launcher.png");

    windows.openCpt();
    windows.cptView()->resize(1280, 800);
    kv::Form& cpt = windows.cpt()->form();
    cpt.click(kv::cpt::ctl::cmdinit_data);
    cpt.click(kv::cpt::ctl::cmdopenfile);
    rc |= !save(windows.cptView(), out, "cpt.png");
    windows.showCptAbout();
    rc |= !save(windows.cptAboutView(), out, "about-cpt.png");

    windows.openSoil();
    windows.soilView()->resize(1280, 800);
    kv::Form& soil = windows.soil()->form();
    soil.click(kv::soil::ctl::cmdmain_init);
    soil.click(kv::soil::ctl::cmdinit_ok);
    soil.click(kv::soil::ctl::cmdmain_openfile);
    soil.click(kv::soil::ctl::cmdmain_calculate);
    rc |= !save(windows.soilView(), out, "soil.png");
    windows.showSoilAbout();
    rc |= !save(windows.soilAboutView(), out, "about-soil.png");

    // Two samples stored into a scratch file, the third checked.
    for (int stored = 0; stored < 2; ++stored) {
      dialogs.open(scratch.filePath(QStringLiteral("snapshot.csv")).toStdString());
      soil.click(kv::soil::ctl::cmdsavetofile);
      soil.click(kv::soil::ctl::cmdmain_calculate);
    }
    soil.click(kv::soil::ctl::chkhsl[1]);  // one row dropped
    QTimer::singleShot(300, [&] {
      rc |= !save(windows.soilView(), out, "soil-checking.png");
      kv::Form& checked = windows.soil()->form();
      checked.click(kv::soil::ctl::cmdnosave);
      rc |= !save(windows.soilView(), out, "soil-lines.png");
      checked.click(kv::soil::ctl::cmdmain_init);
      rc |= !save(windows.soilView(), out, "soil-library.png");
      QCoreApplication::exit(rc);
    });
  });
  app.exec();
  return rc;
}
