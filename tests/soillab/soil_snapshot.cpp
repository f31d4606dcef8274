// Saves a picture of the soil-test window in the Checking state, after two
// stored samples, with the example data and the program folder's libraries:
//   soillab_snapshot <out.png> <scratch folder>
// and, beside it, <out>-lines.png with the check frame closed and
// <out>-library.png with the library frame open.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "qtui/fonts.h"
#include "qtui/form_view.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "qtui/translations.h"
#include "soillab/controls.h"
#include "soillab/window.h"
#include "support/scripted_dialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s out.png scratch-folder\n", argv[0]);
    return 2;
  }
  kv::qtui::installTranslations(app);
  kv::qtui::installFontSubstitutions();
  kv::ScriptedDialogs dialogs;
  auto* background = new kv::qtui::ScreenCanvas(kv::Unit::Twips);
  kv::soil::SoilWindow window(dialogs, *background, KORVANE_PROGRAMDIR);
  window.load();
  kv::qtui::FormView view(window.form(), background);
  view.present();
  // Without a window manager nothing maximises: take a desktop-sized window.
  view.resize(1400, 900);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::string scratch = argv[2];
  int rc = 1;
  QTimer::singleShot(300, [&] {
    kv::Form& f = window.form();
    f.click(soil::ctl::cmdmain_init);
    f.click(soil::ctl::cmdinit_ok);
    dialogs.open(std::string(KORVANE_EXAMPLES_DIR) + "/SOIL-SAMPLE.DAT");
    f.click(soil::ctl::cmdmain_openfile);
    f.click(soil::ctl::cmdmain_calculate);
    dialogs.open(scratch + "/snapshot.csv");
    f.click(soil::ctl::cmdsavetofile);
    f.click(soil::ctl::cmdmain_calculate);
    dialogs.open(scratch + "/snapshot.csv");
    f.click(soil::ctl::cmdsavetofile);
    f.click(soil::ctl::cmdmain_calculate);
    f.click(soil::ctl::chkhsl[1]);  // one row dropped
    QTimer::singleShot(300, [&] {
      rc = view.grab().save(out) ? 0 : 1;
      // And the printed lines once the check frame is closed.
      window.form().click(soil::ctl::cmdnosave);
      QString lines = out;
      lines.replace(QStringLiteral(".png"), QStringLiteral("-lines.png"));
      if (!view.grab().save(lines)) rc = 1;
      // And the library frame, open over the command frame's column.
      window.form().click(soil::ctl::cmdmain_init);
      QString library = out;
      library.replace(QStringLiteral(".png"), QStringLiteral("-library.png"));
      if (!view.grab().save(library)) rc = 1;
      std::fprintf(stderr, "messages: %zu\n", dialogs.messages().size());
      QCoreApplication::exit(rc);
    });
  });
  app.exec();
  return rc;
}
