// The built programs run as a user or a script runs them: real processes,
// their standard output and error captured whole (binary), their exit
// status. Several can be started together, released at the same moment, to
// race on one file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

struct ToolRun {
  int code = -1;  // the exit status; -1 when it ended by a signal or hung
  std::string out, err;
};

struct ToolCommand {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::string stdoutFile;  // standard output into this file (appended) instead
};

namespace detail {

inline std::string readFd(int fd) {
  std::string all;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return all;
}

inline int scratchFd() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-run.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace detail

// Starts every command, lets them all go at once, and waits for them (each
// is killed after `limit`).
inline std::vector<ToolRun> runTogether(const std::vector<ToolCommand>& commands,
                                        std::chrono::seconds limit = std::chrono::seconds(120)) {
  int gate[2];
  if (::pipe(gate) != 0) return std::vector<ToolRun>(commands.size());
  struct Child {
    pid_t pid;
    int out, err;
  };
  std::vector<Child> children;
  std::fflush(nullptr);
  for (const ToolCommand& c : commands) {
    const int out = c.stdoutFile.empty()
                        ? detail::scratchFd()
                        : ::open(c.stdoutFile.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    const int err = detail::scratchFd();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) > 0) {
      }
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      for (const std::string& name : c.unset) ::unsetenv(name.c_str());
      std::vector<char*> argv;
      for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    children.push_back({pid, out, err});
  }
  ::close(gate[0]);
  ::close(gate[1]);  // the gate opens: every child reads its end of file

  std::vector<ToolRun> runs;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Child& child = children[i];
    int status = 0;
    while (child.pid > 0 && ::waitpid(child.pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ToolRun r;
    r.code = child.pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = commands[i].stdoutFile.empty() ? detail::readFd(child.out) : "";
    if (!commands[i].stdoutFile.empty()) ::close(child.out);
    r.err = detail::readFd(child.err);
    runs.push_back(std::move(r));
  }
  return runs;
}

inline ToolRun runTool(const ToolCommand& command) {
  return runTogether({command}).front();
}

}  // namespace kv::test
