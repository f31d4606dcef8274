// What the command-line tools and the program share on their command line:
// --help and --version, usage errors, and the checks of the files named
// there before anything is read or written. No Qt: korvane-layers uses it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "textio/files.h"

namespace kv::cli {

// Exit statuses: done, bad input or a failed write, a wrong command line.
inline constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// "korvane-sheets 1.0": the program and the project's version.
std::string versionLine(const std::string& program);

// The usage on stdout for --help, or the version line for --version; nothing
// for any other argument. The exit status when it was one of them.
std::optional<int> answerHelpOrVersion(const std::string& arg, const std::string& program,
                                       const std::string& usage);

// "program：message" on stderr; gives `code`.
int fail(const std::string& program, const std::string& message, int code = kFailed);

// A tool's main: `body` run with the file size signal ignored (a write past
// the limit then fails and is told like any other), anything it lets
// through told as a failure.
int runTool(const std::string& program, int (*body)(int, char**), int argc, char** argv);

// "program：problem" and the usage on stderr; gives kUsage.
int usageError(const std::string& program, const std::string& problem, const std::string& usage);

// A tool's name and usage, for what it says on stderr.
struct Tool {
  std::string name, usage;
  // "name：problem" and the usage; gives kUsage.
  int usageError(const std::string& problem) const;
  // "name：message" on stderr.
  void say(const std::string& message) const;
  // say(message); gives code.
  int fail(const std::string& message, int code = kFailed) const;
  // Reads the command line: the files into `files` ("--" ends the options),
  // --help and --version answered, each of `flags` and each of `valued`
  // with the argument after it handed to `option` (an empty value for a
  // flag), which gives a status to stop with (a value it refuses). An
  // unknown option, a missing argument or one of `valued` given twice
  // ("-o 只能给一次") is a usage error. A status when the run ends here.
  using Option =
      std::function<std::optional<int>(const std::string& name, const std::string& value)>;
  std::optional<int> readArguments(int argc, char** argv, const std::vector<std::string>& flags,
                                   const std::vector<std::string>& valued, const Option& option,
                                   std::vector<std::string>& files) const;
  // The files named on the command line made absolute, in place; the first
  // that cannot be read as a `what` is told (fail) and its status given.
  std::optional<int> absoluteInputs(std::vector<std::string>& files, const std::string& what) const;
};

// `path` made absolute and without "." and "..". A relative path needs the
// current folder, which may have been removed under the tool: then a
// runtime_error in the user's words, not the library's.
std::string absolutePath(const std::string& path);

// Why `path` cannot be read as an input file ("找不到<what>：…",
// "这是一个文件夹：…"), or nothing when it is a file.
std::optional<std::string> inputProblem(const std::string& path, const std::string& what);

// True when both names lead to one file (see the text layer's files.h).
using kv::sameFile;

// Why the output `out` ("-": standard output) cannot be written to, checked
// before anything is read: one of the inputs itself ("输出文件不能是<what>：…"),
// a folder, or an existing file without --force.
std::optional<std::string> outputRefusal(const std::string& out,
                                         const std::vector<std::string>& inputs, bool force,
                                         const std::string& what);

// A message of the windows (which may run over several lines) as one line of
// stderr that names the file and line it concerns, and the hole when one is
// given: "FILE 第N行（孔 JT2）：text". A text that names the file itself is
// kept as it is.
std::string messageLine(const std::string& text, const std::string& file, int line,
                        const std::string& hole = {});

// The folder of the running executable.
std::filesystem::path executableFolder();

// The program folder as the program finds it for an executable in `exeDir`
// (its build tree, else the per-user copy brought up to date, else the
// installed defaults); what went wrong on the way goes to stderr as
// "program：problem".
std::string programFolder(const std::string& program, const std::filesystem::path& exeDir);

// No display to draw on (no platform named, no X or Wayland display): the
// tools then draw off screen.
bool noDisplay();

}  // namespace kv::cli
