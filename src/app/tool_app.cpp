#include "app/tool_app.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/cli.h"
#include "qtui/fonts.h"
#include "qtui/qt_text.h"
#include "shell/program_folder.h"

namespace kv::app {

std::unique_ptr<QApplication> toolApplication(int& argc, char** argv) {
  if (cli::noDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto app = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  qtui::installFontSubstitutions();
  return app;
}

std::string toolProgramFolder(const std::string& program) {
  const std::filesystem::path exeDir = qtui::ss(QCoreApplication::applicationDirPath());
  const shell::ProgramFolder found = shell::ProgramFolder::locate(
      exeDir, shell::installedDefaults(exeDir),
      shell::dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  for (const std::string& problem : found.problems)
    std::fprintf(stderr, "%s：%s\n", program.c_str(), problem.c_str());
  return found.folder.string();
}

}  // namespace kv::app
