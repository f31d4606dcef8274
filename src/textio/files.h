// Files written whole or appended to under the file's lock, so that a
// failure or another window never leaves a file half written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/errors.h"

namespace kv {

// Length of a file in bytes; 0 when it does not exist.
std::uint64_t fileLength(const std::string& path);

// True when both names lead to one file (device and inode), through any
// symbolic or hard link; false when either does not exist.
bool sameFile(const std::string& a, const std::string& b);
// The same for an open descriptor (standard output redirected to a file).
bool sameFile(int fd, const std::string& b);
// The first of `inputs` that `out` names (sameFile), or nothing: a write to
// `out` would replace that input.
std::optional<std::string> inputNamedBy(const std::string& out,
                                        const std::vector<std::string>& inputs);

// Past a file size limit (ulimit -f) the kernel ends the process with
// SIGXFSZ. Ignored, the write fails with EFBIG and is told like any other
// failure.
void ignoreFileSizeSignal();

// Where an append went: the file (device and inode) and the bytes it took,
// from start to end.
struct AppendReceipt {
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t start = 0, end = 0;
  // False when another writer's bytes came between ours: the range is not
  // ours alone and is never cut.
  bool ownRange = true;
};

// Appends bytes to a regular file (created when missing, never truncated),
// holding the file's lock so that two windows never interleave. The bytes
// are written whole or not at all: on a failure this append's bytes are cut
// back, on the descriptor it wrote through, when nothing lies after them and
// the file is still the one it opened, and WriteError is thrown. A FIFO or a
// device is refused without waiting on it. `heading` goes before the bytes
// when the file is empty as seen under the lock, so that two writers into a
// new file never both write it.
AppendReceipt appendToFile(const std::string& path, std::string_view bytes,
                           std::string_view heading = {});

// Takes a whole append back: cuts the file to receipt.start when it is still
// the file the append went to and still ends where the append ended.
// Otherwise the file stays as it is and WriteError says why.
void undoAppend(const std::string& path, const AppendReceipt& receipt);

// The bytes of a regular file, read whole; empty when there is no such file.
// Throws ReadError when the name is taken by a folder or something else
// that is not a regular file, or the file cannot be read.
std::string readWholeFile(const std::string& path);

// What replaceFile does when the name is taken.
enum class IfTaken { Replace, Keep };

// Puts `bytes` in the place of the file `path` (created when missing): they
// are written whole to a new file of a unique name in the same folder,
// synced, and renamed over the old one, so a failure at any point leaves the
// old file as it was. The new file keeps the old one's permission bits; a
// link is followed to the file it names. With IfTaken::Keep a file that has
// the name, or takes it while the bytes are written, is kept and the result
// is false. Throws WriteError.
bool replaceFile(const std::string& path, std::string_view bytes,
                 IfTaken ifTaken = IfTaken::Replace);

// Replaces the file `path` (created when missing) by update(its bytes) while
// holding the file's lock, the one appendToFile takes, so that two windows
// that each add to the file both find their part in it. A file missing or
// empty gives update an empty old text. Another holder of the lock is waited
// for a bounded time; a file replaced while waiting is taken up again under
// its new name. When update throws or the file cannot be replaced, the file
// stays as it was (a file this call made is taken away again) and the error
// goes on; the file's own problems come as WriteError.
void updateFile(const std::string& path,
                const std::function<std::string(const std::string& old)>& update);

}  // namespace kv
