/*
 * Reads the arguments of the command-line tools, checks their input and output paths and words
 * their messages. The checks that return an optional share one convention: nullopt means carry on,
 * while a value is the exit code or refusal text to stop with. readArguments gathers the file
 * names, which absoluteInputs can then make absolute and check, and outputRefusal compares an
 * output name with such inputs. Diagnostics go to stderr, so stdout stays free for help, the
 * version and an output named "-".
 */
#include "app/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "shell/program_folder.h"
#include "textio/files.h"

namespace kv::cli {

std::string versionLine(const std::string& program) {
  return program + " " KORVANE_VERSION;
}

std::optional<int> answerHelpOrVersion(const std::string& arg, const std::string& program,
                                       const std::string& usage) {
  if (arg == "-h" || arg == "--help") {
    std::fputs(usage.c_str(), stdout);
  } else if (arg == "--version") {
    std::printf("%s\n", versionLine(program).c_str());
  } else {
    return std::nullopt;
  }
  // The text may still sit in the buffer, so a full disk or closed pipe can show only at the
  // flush; it then counts as a failure.
  return std::fflush(stdout) == 0 ? kDone : kFailed;
}

int fail(const std::string& program, const std::string& message, int code) {
  std::fprintf(stderr, "%s：%s\n", program.c_str(), message.c_str());
  return code;
}

int runTool(const std::string& program, int (*body)(int, char**), int argc, char** argv) {
  ignoreFileSizeSignal();
  try {
    return body(argc, argv);
  } catch (const std::exception& e) {
    return fail(program, e.what());
  }
}

int usageError(const std::string& program, const std::string& problem, const std::string& usage) {
  std::fprintf(stderr, "%s：%s\n%s", program.c_str(), problem.c_str(), usage.c_str());
  return kUsage;
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path p = std::filesystem::absolute(path, error);
  if (error)
    throw std::runtime_error("无法确定 " + path + " 的完整路径（当前文件夹已不在或不能访问）：" +
                             systemErrorText(error.value()));
  // Normalising works on the text alone, so "/a/./b/../c" becomes "/a/c" and the file need not
  // exist yet.
  return p.lexically_normal().string();
}

// stat follows links, so a dangling link is reported as not found, as is a path that cannot be
// reached. Of what exists, only folders are refused; a pipe or device passes.
std::optional<std::string> inputProblem(const std::string& path, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "找不到" + what + "：" + path;
  if (S_ISDIR(st.st_mode)) return "这是一个文件夹：" + path;
  return std::nullopt;
}

int Tool::usageError(const std::string& problem) const {
  return cli::usageError(name, problem, usage);
}

void Tool::say(const std::string& message) const {
  std::fprintf(stderr, "%s：%s\n", name.c_str(), message.c_str());
}

int Tool::fail(const std::string& message, int code) const {
  say(message);
  return code;
}

// Arguments are handled in order, so option may already have run for earlier ones when a later one
// is refused. With "-o" in valued, "-o out a -- -b" calls option("-o", "out") and appends "a" and
// "-b" to files.
std::optional<int> Tool::readArguments(int argc, char** argv, const std::vector<std::string>& flags,
                                       const std::vector<std::string>& valued, const Option& option,
                                       std::vector<std::string>& files) const {
  auto among = [](const std::vector<std::string>& names, const std::string& arg) {
    return std::find(names.begin(), names.end(), arg) != names.end();
  };
  bool options = true;
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (const auto code = answerHelpOrVersion(arg, name, usage)) {
      return code;
    } else if (arg == "--") {
      options = false;
    } else if (among(flags, arg)) {
      if (const auto refused = option(arg, "")) return refused;
    } else if (among(valued, arg)) {
      if (i + 1 >= argc) return usageError(arg + " 后缺少参数");
      // A second value would silently take the place of the first.
      if (among(given, arg)) return usageError(arg + " 只能给一次");
      given.push_back(arg);
      // The next argument is the value even if it starts with a dash; stepping i past it keeps it
      // from being read again as a file or option.
      if (const auto refused = option(arg, argv[++i])) return refused;
    } else {
      return usageError("不认识的选项 " + arg);
    }
  }
  return std::nullopt;
}

// Rewrites the names in place and stops at the first problem, already printed by fail, so later
// names are then still as given.
std::optional<int> Tool::absoluteInputs(std::vector<std::string>& files,
                                        const std::string& what) const {
  for (std::string& f : files) {
    try {
      f = absolutePath(f);
    } catch (const std::runtime_error& e) {
      return fail(e.what(), kFailed);
    }
    if (const auto problem = inputProblem(f, what)) return fail(*problem, kFailed);
  }
  return std::nullopt;
}

std::optional<std::string> outputRefusal(const std::string& out,
                                         const std::vector<std::string>& inputs, bool force,
                                         const std::string& what) {
  auto same = [&](const std::string& in) {
    return "输出文件不能是" + what + "：" + (out == "-" ? std::string("标准输出") : out) + " 与 " +
           in + " 是同一个文件";
  };
  if (out == "-") {
    // The shell may have redirected stdout onto an input, which no name would show, so the open
    // descriptor itself is compared.
    for (const std::string& in : inputs)
      if (sameFile(STDOUT_FILENO, in)) return same(in);
    return std::nullopt;
  }
  // Tested before force is looked at, so --force never lets an output replace one of its inputs.
  if (const auto in = inputNamedBy(out, inputs)) return same(*in);
  std::error_code ignored;
  if (std::filesystem::is_directory(out, ignored)) return "这是一个文件夹：" + out;
  // symlink_status does not follow the link, so even a dangling link counts as an existing output.
  if (!force && std::filesystem::exists(std::filesystem::symlink_status(out, ignored)))
    return "输出文件已存在：" + out + "（加 --force 覆盖）";
  return std::nullopt;
}

std::string messageLine(const std::string& text, const std::string& file, int line,
                        const std::string& hole) {
  std::string flat;
  for (char c : text) {
    // A run of breaks becomes one space and leading breaks vanish: "a\r\nb" gives "a b".
    if (c == '\r' || c == '\n') {
      if (!flat.empty() && flat.back() != ' ') flat += ' ';
    } else {
      flat += c;
    }
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  // A text that already names the file gets no second location; an empty file name is found in
  // every text, so it adds none either.
  if (flat.find(file) != std::string::npos) return flat;
  const std::string where = hole.empty() ? std::string() : "（孔 " + hole + "）";
  return file + " 第" + std::to_string(line) + "行" + where + "：" + flat;
}

std::filesystem::path executableFolder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

std::string programFolder(const std::string& program, const std::filesystem::path& exeDir) {
  const shell::ProgramFolder found = shell::ProgramFolder::locate(
      exeDir, shell::installedDefaults(exeDir),
      shell::dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  // Problems are only told; the folder found is still returned.
  for (const std::string& problem : found.problems)
    std::fprintf(stderr, "%s：%s\n", program.c_str(), problem.c_str());
  return found.folder.string();
}

// A variable set to nothing counts as unset. QT_QPA_PLATFORM alone is enough, since Qt can be
// given a platform that needs no display server.
bool noDisplay() {
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  return unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace kv::cli
