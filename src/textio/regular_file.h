// Opening regular files for the reader and the writers of the text layer
// alike: never waiting on a FIFO or a device, the error told in the user's
// words. Internal to the text layer.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace kv::detail {

// The piece of a file one read takes.
constexpr std::size_t kReadChunk = 64 * 1024;

struct RegularFile {
  int fd = -1;
  struct stat st {};
  std::string problem;  // why fd is -1
};

// Why a file that exists is not read or written: a folder by name, anything
// else that is not a regular file (FIFO, device, socket) as such.
std::string notRegular(mode_t mode);

// Opens a regular file without ever waiting on a FIFO or a device: what is
// not a regular file is refused before it is opened, and the descriptor is
// checked again, since the name may have been replaced in between.
RegularFile openRegular(const std::string& path, int flags);

// One read of up to `size` bytes, past interruptions: 0 at the end of the
// file; a failure is a ReadError at `line`.
std::size_t readChunk(int fd, char* into, std::size_t size, const std::string& path, int line);

}  // namespace kv::detail
