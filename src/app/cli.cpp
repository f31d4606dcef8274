#include "app/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace kv::cli {

namespace {

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace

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
  return std::fflush(stdout) == 0 ? kDone : kFailed;
}

int usageError(const std::string& program, const std::string& problem, const std::string& usage) {
  std::fprintf(stderr, "%s：%s\n%s", program.c_str(), problem.c_str(), usage.c_str());
  return kUsage;
}

std::optional<std::string> inputProblem(const std::string& path, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "找不到" + what + "：" + path;
  if (S_ISDIR(st.st_mode)) return "这是一个文件夹：" + path;
  return std::nullopt;
}

bool sameFile(const std::string& a, const std::string& b) {
  const auto ia = identity(a);
  return ia && ia == identity(b);
}

bool sameFile(int fd, const std::string& b) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const auto ib = identity(b);
  return ib && *ib == FileId{st.st_dev, st.st_ino};
}

std::optional<std::string> outputRefusal(const std::string& out,
                                         const std::vector<std::string>& inputs, bool force,
                                         const std::string& inputKind) {
  for (const std::string& in : inputs) {
    if (out == "-" ? sameFile(STDOUT_FILENO, in) : sameFile(out, in))
      return "输出文件不能是" + inputKind + "：" + (out == "-" ? std::string("标准输出") : out) +
             " 与 " + in + " 是同一个文件";
  }
  if (out == "-") return std::nullopt;
  std::error_code ignored;
  if (std::filesystem::is_directory(out, ignored)) return "这是一个文件夹：" + out;
  if (!force && std::filesystem::exists(std::filesystem::symlink_status(out, ignored)))
    return "输出文件已存在：" + out + "（加 --force 覆盖）";
  return std::nullopt;
}

bool noDisplay() {
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  return unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace kv::cli
