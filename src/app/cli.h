// What the command-line tools and the program share on their command line:
// --help and --version, usage errors, and the checks of the files named
// there before anything is read or written. No Qt: korvane-layers uses it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::cli {

// Exit statuses: done, bad input or a failed write, a wrong command line.
inline constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// "korvane-sheets 1.0": the program and the project's version.
std::string versionLine(const std::string& program);

// The usage on stdout for --help, or the version line for --version; nothing
// for any other argument. The exit status when it was one of them.
std::optional<int> answerHelpOrVersion(const std::string& arg, const std::string& program,
                                       const std::string& usage);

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
  // unknown option or a missing argument is a usage error. A status when
  // the run ends here.
  using Option =
      std::function<std::optional<int>(const std::string& name, const std::string& value)>;
  std::optional<int> readArguments(int argc, char** argv, const std::vector<std::string>& flags,
                                   const std::vector<std::string>& valued, const Option& option,
                                   std::vector<std::string>& files) const;
  // The files named on the command line made absolute, in place; the first
  // that cannot be read as a `what` is told (fail) and its status given.
  std::optional<int> absoluteInputs(std::vector<std::string>& files, const std::string& what) const;
};

// Why `path` cannot be read as an input file ("找不到<what>：…",
// "这是一个文件夹：…"), or nothing when it is a file.
std::optional<std::string> inputProblem(const std::string& path, const std::string& what);

// True when both names lead to one file (device and inode), through any
// symbolic or hard link; false when either does not exist.
bool sameFile(const std::string& a, const std::string& b);
// The same for an open descriptor (standard output redirected to a file).
bool sameFile(int fd, const std::string& b);

// Why an output cannot be written to, checked before anything is read: one
// of the input files itself ("-": standard output redirected to one), a
// folder, or an existing file without --force.
std::optional<std::string> outputRefusal(const std::string& out,
                                         const std::vector<std::string>& inputs, bool force,
                                         const std::string& inputKind);

// No display to draw on (no platform named, no X or Wayland display): the
// tools then draw off screen.
bool noDisplay();

}  // namespace kv::cli
