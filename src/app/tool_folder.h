// The program folder a command-line tool reads (basic.dat and the rest), as
// the program finds it; what was wrong on the way goes to stderr.
#pragma once

#include <string>

namespace kv::app {

// Needs the QCoreApplication: the folder is found beside the executable.
std::string toolProgramFolder(const std::string& program);

}  // namespace kv::app
