// Calls that must not wait, such as opening a FIFO nobody writes to, run in
// a child process: a test thread stuck in such a call could never be freed,
// a child can be killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace kv::test {

// What exitCodeWithin gives for a child still running at the deadline.
inline constexpr int kBlocked = -1;
// ... and for a child that ended by a signal.
inline constexpr int kKilled = -2;

// Waits for the child `pid` until `deadline` and kills it then: its exit
// code, kBlocked or kKilled.
inline int exitCodeBy(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return kBlocked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

// Forks a child that runs body and exits with the code it returns (99 for
// an exception); the child's pid, or -1.
inline pid_t forkRunning(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  return pid;
}

// Runs body in a forked child and gives the code it returns (99 for an
// exception); a child that has not ended within `limit` is killed.
inline int exitCodeWithin(std::chrono::milliseconds limit, const std::function<int()>& body) {
  const pid_t pid = forkRunning(body);
  if (pid < 0) return kKilled;
  return exitCodeBy(pid, std::chrono::steady_clock::now() + limit);
}

}  // namespace kv::test
