// Saves a picture of the launcher as the program shows it:
//   korvane_snapshot <out.png>
// Run beside the program folder (the build copies it there).
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "qtui/fonts.h"
#include "qtui/form_view.h"
#include "qtui/qt_text.h"
#include "qtui/translations.h"
#include "shell/launcher.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
    return 2;
  }
  kv::qtui::installTranslations(app);
  kv::qtui::installFontSubstitutions();
  kv::shell::Launcher launcher(kv::qtui::ss(QCoreApplication::applicationDirPath()));
  kv::qtui::FormView view(launcher.form());
  view.present();
  const QString out = QString::fromLocal8Bit(argv[1]);
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = view.grab().save(out) ? 0 : 1;
    QCoreApplication::exit(rc);
  });
  app.exec();
  return rc;
}
