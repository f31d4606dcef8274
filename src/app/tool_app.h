// What the command-line tools that draw with Qt share: the application they
// draw in (off screen without a display) and the program folder they read
// (basic.dat and the rest), as the program finds it.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace kv::app {

// The application, on the offscreen platform when there is no display, with
// the program's fonts. argc must outlive it.
std::unique_ptr<QApplication> toolApplication(int& argc, char** argv);

// Needs the application: the folder is found beside the executable. What
// was wrong on the way goes to stderr.
std::string toolProgramFolder(const std::string& program);

}  // namespace kv::app
