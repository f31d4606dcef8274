/*
 * Finds the program folder from the executable's place and the user's environment, and tells what
 * went wrong on stderr.
 */
#include "app/tool_folder.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "qtui/qt_text.h"
#include "shell/program_folder.h"

namespace kv::app {

std::string toolProgramFolder(const std::string& program) {
  const std::filesystem::path exeDir = qtui::ss(QCoreApplication::applicationDirPath());
  const shell::ProgramFolder found = shell::ProgramFolder::locate(
      exeDir, shell::installedDefaults(exeDir),
      shell::dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  // Problems do not end the run: the folder is still returned, and the caller gets no status.
  for (const std::string& problem : found.problems)
    std::fprintf(stderr, "%s：%s\n", program.c_str(), problem.c_str());
  return found.folder.string();
}

}  // namespace kv::app
