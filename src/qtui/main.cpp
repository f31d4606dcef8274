// Korvane: shows the launcher; the module windows open from its buttons.
#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <cstdlib>
#include <filesystem>

#include "qtui/fonts.h"
#include "qtui/form_view.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_dialogs.h"
#include "qtui/qt_text.h"
#include "qtui/translations.h"
#include "shell/launcher.h"
#include "shell/program_folder.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  // The program ends by "退出本系统", not when some window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  kv::qtui::installTranslations(app);
  kv::qtui::installFontSubstitutions();

  // The program folder: beside the executable in a build tree, else the
  // per-user copy of the installed defaults.
  const std::filesystem::path exeDir = kv::qtui::ss(QCoreApplication::applicationDirPath());
  const kv::shell::ProgramFolder folder = kv::shell::ProgramFolder::locate(
      exeDir, kv::shell::installedDefaults(exeDir),
      kv::shell::dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  for (const std::string& problem : folder.problems)
    QMessageBox::warning(nullptr, QStringLiteral("Korvane"), kv::qtui::qs(problem));
  const std::string programDir = folder.folder.string();

  // One printer for the whole program: the print dialog chooses it, every
  // later sheet prints on it.
  QPrinter printer(QPrinter::HighResolution);
  kv::qtui::PrinterCanvas printerCanvas(printer);
  kv::qtui::QtDialogs dialogs(printer, &printerCanvas);

  kv::shell::Launcher launcher(programDir);
  // Ends at once: no window's close handling runs, nothing is asked.
  launcher.exitProgram = [] { QCoreApplication::exit(0); };

  kv::qtui::FormView view(launcher.form());
  // A launcher closed by the window manager ends the program the same way.
  QObject::connect(&view, &kv::qtui::FormView::closed, &app, [] { QCoreApplication::exit(0); });
  view.present();
  return app.exec();
}
