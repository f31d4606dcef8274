#include "textio/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "textio/append_seam.h"
#include "textio/regular_file.h"

namespace kv {

namespace detail {

std::string notRegular(mode_t mode) {
  return S_ISDIR(mode) ? systemErrorText(EISDIR) : "不是普通文件";
}

RegularFile openRegular(const std::string& path, int flags) {
  RegularFile f;
  struct stat before;
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    f.problem = notRegular(before.st_mode);
    return f;
  }
  f.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  // Another program's lease on the file (a file server's) is being broken
  // by this open: the holder has a moment to let go.
  const auto deadline = std::chrono::steady_clock::now() + appendSeam().lockWait;
  while (f.fd < 0 && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  }
  if (f.fd < 0) {
    f.problem = systemErrorText(errno);
    return f;
  }
  const bool known = ::fstat(f.fd, &f.st) == 0;
  if (!known || !S_ISREG(f.st.st_mode)) {
    f.problem = known ? notRegular(f.st.st_mode) : systemErrorText(errno);
    ::close(f.fd);
    f.fd = -1;
    return f;
  }
  const int fl = ::fcntl(f.fd, F_GETFL);
  if (fl != -1) ::fcntl(f.fd, F_SETFL, fl & ~O_NONBLOCK);
  return f;
}

std::size_t readChunk(int fd, char* into, std::size_t size, const std::string& path, int line) {
  for (;;) {
    const ssize_t r = ::read(fd, into, size);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) throw ReadError(path, line, "无法读取文件：" + systemErrorText(errno));
  }
}

}  // namespace detail

using detail::kReadChunk;
using detail::notRegular;
using detail::openRegular;
using detail::readChunk;
using detail::RegularFile;

// ---------------------------------------------------------------- files

std::uint64_t fileLength(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace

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

std::optional<std::string> inputNamedBy(const std::string& out,
                                        const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs)
    if (sameFile(out, in)) return in;
  return std::nullopt;
}

AppendSeam& appendSeam() {
  static AppendSeam seam;
  return seam;
}

namespace {

ssize_t writeSome(int fd, const char* data, std::size_t size) {
  const AppendSeam& seam = appendSeam();
  return seam.write ? seam.write(fd, data, size) : ::write(fd, data, size);
}

int closeFile(int fd) {
  const AppendSeam& seam = appendSeam();
  return seam.close ? seam.close(fd) : ::close(fd);
}

constexpr const char* kLockedOut = "文件正被另一个窗口或程序写入，请稍后再试";

// The file's advisory lock, so that two windows' appends never interleave.
// Waits a bounded time for another holder; false when it held on. A file
// system without such locks is written unlocked: nothing could be waited for.
bool lockFile(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + appendSeam().lockWait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Cuts the file of fd back to the receipt's start when the bytes from there
// to its end are the receipt's alone. Empty when done, otherwise why not.
std::string cutBack(int fd, const AppendReceipt& r) {
  if (!r.ownRange) return "本次写入的内容与别处写入的内容交错";
  struct stat st;
  if (::fstat(fd, &st) != 0) return systemErrorText(errno);
  if (static_cast<std::uint64_t>(st.st_size) != r.end) return "其后另有内容写入了这个文件";
  if (::ftruncate(fd, static_cast<off_t>(r.start)) != 0) return systemErrorText(errno);
  return {};
}

// undoAppend without the exception: empty when done, otherwise why not.
std::string undoProblem(const std::string& path, const AppendReceipt& r) {
  if (r.start == r.end) return {};
  RegularFile f = openRegular(path, O_WRONLY);
  if (f.fd < 0) return f.problem;
  std::string why;
  if (static_cast<std::uint64_t>(f.st.st_dev) != r.dev ||
      static_cast<std::uint64_t>(f.st.st_ino) != r.ino)
    why = "这个名字下已是另一个文件";
  else if (!lockFile(f.fd))
    why = kLockedOut;
  else
    why = cutBack(f.fd, r);
  ::close(f.fd);
  return why;
}

}  // namespace

void ignoreFileSizeSignal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

AppendReceipt appendToFile(const std::string& path, std::string_view bytes,
                           std::string_view heading) {
  // Failing at a file size limit, the append is undone.
  ignoreFileSizeSignal();

  RegularFile f = openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
  if (f.fd < 0) throw WriteError(path, "无法打开文件追加写入：" + f.problem);
  const int fd = f.fd;
  if (!lockFile(fd)) {
    ::close(fd);
    throw WriteError(path, std::string("无法打开文件追加写入：") + kLockedOut);
  }

  AppendReceipt r;
  r.dev = static_cast<std::uint64_t>(f.st.st_dev);
  r.ino = static_cast<std::uint64_t>(f.st.st_ino);
  struct stat locked;
  if (::fstat(fd, &locked) == 0) r.start = r.end = static_cast<std::uint64_t>(locked.st_size);
  std::string headed;
  if (!heading.empty() && r.start == 0) {
    headed.reserve(heading.size() + bytes.size());
    headed.append(heading).append(bytes);
    bytes = headed;
  }

  auto failed = [&](int err) { return "追加写入失败：" + systemErrorText(err); };
  auto notRestored = [](const std::string& why) {
    return why.empty() ? why : "；文件未能恢复到写入前的长度：" + why;
  };

  // Where the bytes went is read from the descriptor after each write (with
  // O_APPEND each write lands at the end of the file as it is then).
  bool wrote = false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = writeSome(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    int err = w < 0 ? errno : w == 0 ? EIO : 0;
    if (w > 0) {
      wrote = true;
      const off_t after = ::lseek(fd, 0, SEEK_CUR);
      if (after < 0) {
        err = errno;
        r.ownRange = false;
      } else {
        const std::uint64_t at = static_cast<std::uint64_t>(after) - static_cast<std::uint64_t>(w);
        if (done == 0)
          r.start = at;
        else if (at != r.end)
          r.ownRange = false;
        r.end = static_cast<std::uint64_t>(after);
        done += static_cast<std::size_t>(w);
      }
    }
    if (err != 0) {
      std::string what = failed(err);
      if (wrote) what += notRestored(cutBack(fd, r));
      ::close(fd);
      throw WriteError(path, what);
    }
  }
  // A failed close may mean the bytes never reached the disk (a network file
  // system, a quota): take them back through a new descriptor, but only
  // from the file this append wrote to.
  if (closeFile(fd) != 0 && errno != EINTR) {
    std::string what = failed(errno);
    if (wrote) what += notRestored(undoProblem(path, r));
    throw WriteError(path, what);
  }
  return r;
}

void undoAppend(const std::string& path, const AppendReceipt& receipt) {
  const std::string why = undoProblem(path, receipt);
  if (!why.empty()) throw WriteError(path, "刚写入的内容未能撤除：" + why);
}

std::string readWholeFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  RegularFile f = openRegular(path, O_RDONLY);
  if (f.fd < 0) throw ReadError(path, 0, "无法打开文件：" + f.problem);
  std::string bytes;
  try {
    for (std::size_t got = 1; got > 0;) {
      const std::size_t at = bytes.size();
      bytes.resize(at + kReadChunk);
      got = readChunk(f.fd, bytes.data() + at, kReadChunk, path, 0);
      bytes.resize(at + got);
    }
  } catch (const ReadError&) {
    ::close(f.fd);
    throw;
  }
  ::close(f.fd);
  return bytes;
}

namespace {

// Moves a finished file into a name no file has: false, with the file left
// where it is, when one has it.
bool renameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse to replace on rename: a hard link can.
  if (::link(from, to) == 0) {
    ::unlink(from);
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor a hard link: the moment between the look and the rename is short.
  struct stat st;
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from, to) == 0;
}

}  // namespace

bool replaceFile(const std::string& name, std::string_view bytes, IfTaken ifTaken) {
  ignoreFileSizeSignal();
  const bool keep = ifTaken == IfTaken::Keep;
  std::string path = name;
  struct stat link;
  if (::lstat(name.c_str(), &link) == 0) {
    if (keep) return false;
    // Through a symbolic link, the file it names is replaced, not the link.
    if (S_ISLNK(link.st_mode)) {
      if (char* target = ::realpath(name.c_str(), nullptr)) {
        path = target;
        std::free(target);
      }
    }
  }
  struct stat old;
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode))
    throw WriteError(name, "无法写入：" + notRegular(old.st_mode));
  std::string temp = path + ".XXXXXX.part";
  const int fd = ::mkstemps(temp.data(), 5);
  if (fd < 0) {
    const int err = errno;
    throw WriteError(name, "无法在文件所在的文件夹中写入：" + systemErrorText(err), err);
  }
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    throw WriteError(name, "写入失败：" + systemErrorText(err) + "；原有文件未改动", err);
  };
  // mkstemps makes the file for its owner alone; it takes the old file's
  // bits, or those a new file would have.
  mode_t mode = 0666;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    fail(err);
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t w = writeSome(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int err = w < 0 ? errno : EIO;
      ::close(fd);
      fail(err);
    }
    done += static_cast<std::size_t>(w);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    fail(err);
  }
  if (closeFile(fd) != 0 && errno != EINTR) fail(errno);
  if (!keep) {
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
    return true;
  }
  if (renameNoReplace(temp.c_str(), path.c_str())) return true;
  if (errno != EEXIST) fail(errno);
  ::unlink(temp.c_str());
  return false;
}

namespace {

// The file the name leads to now (through a link): the one `st` describes.
bool stillNamed(const std::string& path, const struct stat& st) {
  struct stat now;
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

bool nothingNamed(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The file `path` opened and locked, as its name leads to it once locked. A
// missing file is made empty, so that there is something to lock; `made`
// says so. Of two makers only one makes it (O_EXCL); the other opens it.
RegularFile lockedFile(const std::string& path, bool& made) {
  for (;;) {
    made = nothingNamed(path);
    RegularFile f = openRegular(path, made ? O_RDONLY | O_CREAT | O_EXCL : O_RDONLY);
    // Another maker came first, or one took its empty file away again.
    if (f.fd < 0 && made != nothingNamed(path)) continue;
    if (f.fd < 0)
      throw WriteError(path,
                       (made ? "无法在文件所在的文件夹中写入：" : "无法打开文件：") + f.problem);
    if (!lockFile(f.fd)) {
      ::close(f.fd);
      throw WriteError(path, kLockedOut);
    }
    // Another writer renamed its new file over this one (or took away the
    // empty one it made) while this waited: the name leads elsewhere now.
    if (stillNamed(path, f.st)) return f;
    ::close(f.fd);
  }
}

}  // namespace

void updateFile(const std::string& path,
                const std::function<std::string(const std::string& old)>& update) {
  bool made = false;
  RegularFile f = lockedFile(path, made);
  try {
    std::string old;
    try {
      old = readWholeFile(path);
    } catch (const ReadError& e) {
      throw WriteError(path, e.cause());
    }
    replaceFile(path, update(old));
  } catch (...) {
    // The empty file made only to be locked goes, unless another's bytes
    // came into it meanwhile. Waiters on it find the name gone and start over.
    struct stat now;
    if (made && ::fstat(f.fd, &now) == 0 && now.st_size == 0 && stillNamed(path, f.st))
      ::unlink(path.c_str());
    ::close(f.fd);
    throw;
  }
  ::close(f.fd);
}

}  // namespace kv
