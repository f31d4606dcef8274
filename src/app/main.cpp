// Korvane: shows the launcher; the module windows open from its buttons.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/cli.h"
#include "qtui/fonts.h"
#include "qtui/lazy_printer.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_dialogs.h"
#include "qtui/qt_text.h"
#include "qtui/translations.h"
#include "shell/program_folder.h"

namespace {

const std::string kUsage =
    "用法：korvane [Qt 选项]\n"
    "      korvane --help | --version\n"
    "启动 Korvane 的启动窗口，从中打开静力触探综合成果整理和土壤常规试验成果整理。\n"
    "  -h, --help     显示本说明\n"
    "      --version  显示版本\n"
    "其余选项由 Qt 处理（如 -platform 平台名、-display 显示器、-style 样式）。\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt looks for a display: they need none. Qt's own options
  // (-platform, -display, ...) and their values stay Qt's.
  for (int i = 1; i < argc; ++i) {
    if (const auto code = kv::cli::answerHelpOrVersion(argv[i], "korvane", kUsage)) return *code;
  }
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
  // later sheet prints on it. It is made by the first command that prints,
  // previews, sets up or exports.
  kv::qtui::LazyPrinter printer;
  kv::qtui::PrinterCanvas printerCanvas(printer);
  kv::qtui::QtDialogs dialogs(printer, &printerCanvas);

  kv::app::App windows(programDir, dialogs, printerCanvas);
  // Ends at once: no window's close handling runs, nothing is asked.
  QObject::connect(&windows, &kv::app::App::exitRequested, &app, [] { QCoreApplication::exit(0); });
  windows.showLauncher();
  return app.exec();
}
