/*
 * Starts Qt for a command-line tool and finds its program folder, which needs the running
 * application.
 */
#include "app/tool_app.h"

#include <QCoreApplication>
#include <cstdlib>

#include "app/cli.h"
#include "qtui/fonts.h"
#include "qtui/qt_text.h"

namespace kv::app {

std::unique_ptr<QApplication> toolApplication(int& argc, char** argv) {
  // QApplication picks its platform while being constructed, so the variable has to be set before
  // that.
  if (cli::noDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto app = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  qtui::installFontSubstitutions();
  return app;
}

std::string toolProgramFolder(const std::string& program) {
  return cli::programFolder(program, qtui::ss(QCoreApplication::applicationDirPath()));
}

}  // namespace kv::app
