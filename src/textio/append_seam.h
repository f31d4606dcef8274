// For tests only: the write and close calls appendToFile makes on its file
// and how long it waits for the file's lock. A test sets them to inject a
// short write, an error, or another writer or a replaced file at the moment
// of the call, and puts them back afterwards; the program never sets them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace kv {

struct AppendSeam {
  // Empty: the system's write(2) and close(2).
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> close;
  // Another window or program holding the file's lock longer than this makes
  // the append fail with a message instead of waiting on.
  std::chrono::milliseconds lockWait{3000};
};

AppendSeam& appendSeam();

}  // namespace kv
