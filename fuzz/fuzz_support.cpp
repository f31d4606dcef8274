#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kv::fuzz {

namespace fs = std::filesystem;

namespace {

// The libFuzzer timeout's alarm interrupts long system calls (a file copy
// through sendfile gives up with EINTR), so files are read and written here
// with plain calls that start again when interrupted.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, std::string_view bytes) {
  int fd;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0)
    if (errno != EINTR) std::abort();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) std::abort();
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
}

}  // namespace

const fs::path& scratch() {
  static const fs::path dir = [] {
    // A memory file system where there is one: every run writes its input.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("korvane-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(KORVANE_PROGRAMDIR))
      if (e.is_regular_file()) writeFile((d / e.path().filename()).string(), slurp(e.path()));
    for (const auto& e : fs::directory_iterator(KORVANE_EXAMPLES_DIR))
      writeFile((d / ("examples-" + e.path().filename().string())).string(), slurp(e.path()));
    return d;
  }();
  // The folder goes with the process (libFuzzer ends its runs through exit).
  static const bool removed = [] {
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)removed;
  return dir;
}

std::string put(const std::string& name, std::string_view bytes) {
  // Plain system calls: a stream per run costs more than the reading it feeds.
  const std::string p = (scratch() / name).string();
  writeFile(p, bytes);
  return p;
}

void restore(const std::string& name) {
  put(name, slurp(fs::path(KORVANE_PROGRAMDIR) / name));
}

void drop(const std::string& name) {
  std::error_code ignored;
  fs::remove(scratch() / name, ignored);
}

std::string AnyDialogs::inputBox(const std::string&, const std::string&, const std::string&) {
  if (inputs.empty()) return {};
  std::string answer = std::move(inputs.front());
  inputs.pop_front();
  return answer;
}

Answer AnyDialogs::messageBox(const std::string&, const std::string&, Buttons buttons, Icon) {
  switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
    case Buttons::RetryCancel:
      return Answer::Cancel;  // retrying for ever would never end the run
    default:
      return Answer::OK;
  }
}

bool clickIfReachable(Form& f, const ControlId& key) {
  if (!f.reachable(key)) return false;
  f.click(key);
  return true;
}

std::pair<std::string_view, std::string_view> cut(std::string_view data, char sep) {
  const auto at = data.find(sep);
  if (at == std::string_view::npos) return {data, {}};
  return {data.substr(0, at), data.substr(at + 1)};
}

}  // namespace kv::fuzz
