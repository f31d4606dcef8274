#include "app/cli.h"

#include <sys/stat.h>

#include <cstdio>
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

}  // namespace kv::cli
