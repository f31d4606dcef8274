#include "textio/encoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "textio/errors.h"
#include "textio/regular_file.h"

namespace kv {

namespace {

// A UTF-8 check that takes the bytes in pieces: a character may be cut by
// the end of a piece.
class Utf8Scan {
 public:
  // False from the first ill-formed byte on.
  bool feed(const unsigned char* p, std::size_t n) {
    const unsigned char* const end = p + n;
    while (valid_ && p < end) {
      if (need_ == 0) {
        // ASCII runs, the bulk of any data file, eight bytes at a time.
        while (end - p >= 8) {
          std::uint64_t w;
          std::memcpy(&w, p, 8);
          if (w & 0x8080808080808080ull) break;
          p += 8;
        }
        if (p == end) break;
        lead(*p++);
      } else {
        continuation(*p++);
      }
    }
    return valid_;
  }
  // Well-formed to its end, with a character beyond ASCII.
  bool looksUtf8() const { return valid_ && need_ == 0 && multiByte_; }

 private:
  void lead(unsigned char c) {
    if (c < 0x80) return;
    multiByte_ = true;
    lo_ = 0x80;
    hi_ = 0xBF;
    // The ranges of the byte after the lead rule out overlong forms,
    // surrogates and code points past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      need_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need_ = 2;
      if (c == 0xE0) lo_ = 0xA0;
      if (c == 0xED) hi_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need_ = 3;
      if (c == 0xF0) lo_ = 0x90;
      if (c == 0xF4) hi_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
  void continuation(unsigned char c) {
    if (c < lo_ || c > hi_) {
      valid_ = false;
      return;
    }
    lo_ = 0x80;
    hi_ = 0xBF;
    --need_;
  }

  int need_ = 0;  // continuation bytes still due
  unsigned char lo_ = 0x80, hi_ = 0xBF;
  bool valid_ = true;
  bool multiByte_ = false;
};

}  // namespace

bool looksLikeUtf8(std::string_view bytes) {
  Utf8Scan scan;
  scan.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return scan.looksUtf8();
}

bool fileLooksLikeUtf8(const std::string& path) {
  // Opened and read as the reader does: never waiting on a FIFO or a device.
  const detail::RegularFile f = detail::openRegular(path, O_RDONLY);
  if (f.fd < 0) return false;
  Utf8Scan scan;
  std::vector<char> chunk(256 * 1024);
  try {
    for (std::size_t got; (got = detail::readChunk(f.fd, chunk.data(), chunk.size(), path, 0)) > 0;)
      if (!scan.feed(reinterpret_cast<const unsigned char*>(chunk.data()), got)) break;
  } catch (const ReadError&) {
    ::close(f.fd);
    return false;
  }
  ::close(f.fd);
  return scan.looksUtf8();
}

std::optional<std::string> utf8Warning(const std::string& path) {
  if (!fileLooksLikeUtf8(path)) return std::nullopt;
  return "文件似乎是 UTF-8 编码，本程序按 GBK 读取，其中的中文将显示为乱码。请先将文件转换为 GBK "
         "编码：" +
         path;
}

}  // namespace kv
