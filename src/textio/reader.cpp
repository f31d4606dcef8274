#include "textio/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/gbk.h"
#include "textio/regular_file.h"

namespace kv {

namespace {

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// No line of these files is longer than a few kilobytes; a line or quoted
// field past this is not what the program reads, and reading stops there, so
// memory stays flat whatever a file holds.
constexpr std::size_t kMaxLine = 1024 * 1024;
constexpr std::size_t kMaxBuffer = kMaxLine + 2;  // and its CR LF

}  // namespace

using detail::kReadChunk;
using detail::openRegular;
using detail::readChunk;
using detail::RegularFile;

TextReader::TextReader(const std::string& path) : TextReader(path, 0, 1) {}

TextReader::TextReader(const std::string& path, std::uint64_t position, int line)
    : path_(path), filled_(position), line_(line) {
  RegularFile f = openRegular(path, O_RDONLY);
  if (f.fd < 0) throw ReadError(path, 0, "无法打开文件：" + f.problem);
  fd_ = f.fd;
  identity_ = {static_cast<std::uint64_t>(f.st.st_dev), static_cast<std::uint64_t>(f.st.st_ino)};
  // A large file is read in larger pieces: fewer reads. A small one does
  // not get a buffer it would not fill.
  const bool large = f.st.st_size > static_cast<off_t>(4 * kReadChunk);
  buf_.resize(large ? 4 * kReadChunk : kReadChunk);
  if (position > 0 && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw ReadError(path, line, "无法读取文件：" + systemErrorText(err));
  }
  // A file that cannot be read says so at once, as one that cannot be opened.
  fill();
}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::fill() const {
  if (fd_ < 0) {
    if (failed_.empty()) return false;
    const std::string cause = std::exchange(failed_, {});
    throw ReadError(path_, line_, cause);
  }
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) {
    if (buf_.size() >= kMaxBuffer)
      throw ReadError(path_, line_,
                      "一行（或一个带引号的字段）超过 1 MB，不是本程序的数据，读取到此为止");
    buf_.resize(std::min(buf_.size() * 2, kMaxBuffer));
  }
  std::size_t got = 0;
  try {
    got = readChunk(fd_, buf_.data() + end_, buf_.size() - end_, path_, line_);
  } catch (const ReadError&) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  if (got == 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  end_ += got;
  filled_ += got;
  return true;
}

int TextReader::atSlow(std::size_t i) const {
  while (pos_ + i >= end_)
    if (!fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_ + i]);
}

bool TextReader::eof() const {
  return at(0) < 0;
}

bool TextReader::onlyLineEndsLeft() const {
  for (std::size_t i = 0;; ++i) {
    const int c = at(i);
    if (c < 0) return true;
    if (!isLineEnd(static_cast<char>(c))) return false;
  }
}

std::string TextReader::readLine() {
  const std::string_view line = readLineView();
  // A converted line is handed over rather than copied.
  if (line.data() == converted_.data()) return std::move(converted_);
  return std::string(line);
}

std::string_view TextReader::readLineView() {
  if (eof()) throw ReadError(path_, line_, "文件已读完，数据不完整");
  std::size_t i = 0;
  // Not zero when a byte from 0x80 up is met: only such a line is converted.
  unsigned high = 0;
  // The bytes read ahead are scanned in place; at() reads more only at their end.
  do {
    const char* const bytes = buf_.data() + pos_;
    const std::size_t ahead = end_ - pos_;
#if defined(__SSE2__)
    // Sixteen bytes at a time up to the line's end.
    for (; i + 16 <= ahead; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
          _mm_cmpeq_epi8(b, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\r')))));
      const auto highs = static_cast<unsigned>(_mm_movemask_epi8(b));
      if (ends != 0) {
        const int k = __builtin_ctz(ends);
        high |= highs & ((1u << k) - 1);
        i += static_cast<std::size_t>(k);
        break;
      }
      high |= highs;
    }
#endif
    for (; i < ahead && !isLineEnd(bytes[i]); ++i)
      high |= static_cast<unsigned char>(bytes[i]) & 0x80u;
  } while (pos_ + i == end_ && at(i) >= 0);
  std::size_t next = i;
  bool ended = false;
  if (at(i) >= 0) {
    if (at(i) == '\r' && at(i + 1) == '\n') ++next;
    ++next;
    ended = true;
  }
  std::string_view line(buf_.data() + pos_, i);
  if (high != 0) {
    converted_ = gbkToUtf8(line);
    line = converted_;
  }
  pos_ += next;
  if (ended) ++line_;
  return line;
}

bool TextReader::readNumberLine(std::span<double> out, NumberLine* line) {
  // Reading lines are short; a longer one goes the general way.
  constexpr std::size_t kAhead = 1024;
  at(kAhead - 1);
  const char* const begin = buf_.data() + pos_;
  const auto ahead = static_cast<std::size_t>(end_ - pos_);
  // The line's end first, so that the fields are read within it.
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', ahead));
  const auto* lineEnd = static_cast<const char*>(
      std::memchr(begin, '\r', lf ? static_cast<std::size_t>(lf - begin) : ahead));
  if (!lineEnd) lineEnd = lf;
  // Whether a CR ends the line alone is known only from the byte after it.
  if (!lineEnd || lineEnd + 1 >= begin + ahead) return false;
  const char* p = begin;
  std::size_t count = 0;
  // Fields as the hole lines split them: up to each comma; a comma just
  // before the line's end leaves no field after it.
  while (count < out.size() && p != lineEnd) {
    bool blanksAfter = false;
    p = detail::quickNumber<false>(p, lineEnd, &out[count], &blanksAfter);
    if (!p) return false;
    ++count;
    if (p == lineEnd) break;
    if (*p != ',') return false;
    ++p;
  }
  const char* const rest = p;
  for (; p != lineEnd; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  line->count = count;
  line->whole = std::string_view(begin, static_cast<std::size_t>(lineEnd - begin));
  line->rest = std::string_view(rest, static_cast<std::size_t>(lineEnd - rest));
  const std::size_t length = line->whole.size();
  pos_ += length + (lineEnd[0] == '\r' && lineEnd[1] == '\n' ? 2 : 1);
  ++line_;
  return true;
}

namespace {

// How far the check of a hole's lines reads ahead: holes are a kilobyte or
// two; a longer one is read the general way.
constexpr std::size_t kCheckAhead = 8 * 1024;
constexpr std::size_t kNoLines = static_cast<std::size_t>(-1);

// The line ends and commas of 64 bytes, one bit a byte.
struct Bytes64 {
  std::uint64_t lf = 0, cr = 0, comma = 0;
};

inline Bytes64 bytes64(const char* p) {
  Bytes64 m;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    auto bits = [&](char c) {
      const auto mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(c))));
      return static_cast<std::uint64_t>(mask) << (16 * k);
    };
    m.lf |= bits('\n');
    m.cr |= bits('\r');
    m.comma |= bits(',');
  }
#else
  for (int k = 0; k < 64; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    m.lf |= p[k] == '\n' ? bit : 0;
    m.cr |= p[k] == '\r' ? bit : 0;
    m.comma |= p[k] == ',' ? bit : 0;
  }
#endif
  return m;
}

// Whether the line p[start, end) (end at its LF) holds as many fields as
// the hole lines split it into: a comma just before the line's end leaves
// no field after it.
inline bool fieldsWithin(const char* p, std::size_t start, std::size_t end, std::size_t commas,
                         const TextReader::FieldLimits& limits) {
  std::size_t length = end - start;
  if (length > 0 && p[end - 1] == '\r') --length;
  const std::size_t fields = length == 0 ? 0 : commas + 1 - (p[start + length - 1] == ',');
  return fields >= limits.min && fields <= limits.max;
}

// The offset just past `lines` lines from the start of p[0, n), each ended
// by LF or CR LF and holding as many fields as its limits allow; kNoLines
// for anything else, or where the lines run too close to n. Sixty-four bytes
// at a time, each byte looked at once; with a popcount instruction where the
// processor has one.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
[[gnu::target_clones("popcnt", "default")]]
#endif
std::size_t
fieldLinesEnd(const char* p, std::size_t n, std::span<const TextReader::FieldLimits> lines) {
  if (lines.empty()) return 0;
  std::size_t i = 0, start = 0, commas = 0, line = 0;
  // The byte after a block tells whether a CR at its end ends a line.
  for (; i + 64 < n; i += 64) {
    const Bytes64 m = bytes64(p + i);
    const std::uint64_t lfAfter = m.lf >> 1 | (p[i + 64] == '\n' ? std::uint64_t{1} << 63 : 0);
    const std::uint64_t loneCr = m.cr & ~lfAfter;
    std::uint64_t rest = ~std::uint64_t{0};  // the bytes of the line being checked
    for (std::uint64_t lf = m.lf; lf != 0; lf &= lf - 1) {
      const int k = __builtin_ctzll(lf);
      const std::uint64_t before = (std::uint64_t{1} << k) - 1;
      const std::uint64_t mine = rest & before;
      if (loneCr & mine) return kNoLines;
      commas += static_cast<std::size_t>(__builtin_popcountll(m.comma & mine));
      const std::size_t end = i + static_cast<std::size_t>(k);
      if (!fieldsWithin(p, start, end, commas, lines[line])) return kNoLines;
      if (++line == lines.size()) return end + 1;
      start = end + 1;
      commas = 0;
      rest = ~before << 1;
    }
    if (loneCr & rest) return kNoLines;
    commas += static_cast<std::size_t>(__builtin_popcountll(m.comma & rest));
  }
  return kNoLines;
}

}  // namespace

bool TextReader::skipFieldLines(std::span<const FieldLimits> lines, int thenLines) {
  // A read that fails while checking is told by the read that needs its
  // bytes; the check then goes by what was read.
  try {
    at(kCheckAhead - 1);
  } catch (const ReadError& e) {
    if (fd_ >= 0) throw;  // not a failed read: the file is still open
    failed_ = e.cause();
  }
  const char* const p = buf_.data() + pos_;
  const std::size_t n = std::min(end_ - pos_, kCheckAhead);
  const std::size_t skipped = fieldLinesEnd(p, n, lines);
  if (skipped == kNoLines) return false;
  // The lines after them end as readLineView ends them; then another record.
  std::size_t i = skipped;
  for (int k = 0; k < thenLines; ++k) {
    while (i < n && !isLineEnd(p[i])) ++i;
    if (i + 1 >= n) return false;
    i += p[i] == '\r' && p[i + 1] == '\n' ? 2 : 1;
  }
  while (i < n && isLineEnd(p[i])) ++i;
  if (i >= n) return false;
  pos_ += skipped;
  line_ += static_cast<int>(lines.size());
  return true;
}

// Reads one field and moves past the comma or line end that closes it.
// Returns the field's raw bytes.
std::string_view TextReader::fieldBytes(bool* quoted) {
  if (eof()) throw ReadError(path_, line_, "文件已读完，数据不完整");
  // Offsets from pos_, which stay right when a fill moves the unread bytes;
  // the view is taken once nothing more is read ahead.
  std::size_t i = 0;
  auto separator = [&](int c) { return c < 0 || c == ',' || isLineEnd(static_cast<char>(c)); };
  // Moves past the comma or line end at i, if any.
  auto endField = [&] {
    const int c = at(i);
    if (c < 0) return;
    if (c == ',') {
      ++i;
      return;
    }
    if (c == '\r' && at(i + 1) == '\n') ++i;
    ++i;
    ++line_;
  };
  // Moves past everything up to and including the next comma or line end.
  auto skipToSeparator = [&] {
    while (!separator(at(i))) ++i;
    endField();
  };
  auto take = [&](std::size_t start, std::size_t end) {
    const std::string_view field(buf_.data() + pos_ + start, end - start);
    pos_ += i;
    return field;
  };

  while (at(i) == ' ') ++i;
  *quoted = false;
  if (at(i) == '"') {
    *quoted = true;
    const std::size_t start = ++i;
    // The quoted text runs to the next quote, across line ends if need be;
    // a read error on the way names the line it starts on.
    int lines = 0;
    for (int c; (c = at(i)) >= 0 && c != '"'; ++i)
      if (c == '\n' || (c == '\r' && at(i + 1) != '\n')) ++lines;
    line_ += lines;
    const std::size_t end = i;
    if (at(i) == '"') ++i;
    skipToSeparator();
    return take(start, end);
  }
  const std::size_t start = i;
  while (!separator(at(i))) ++i;
  std::size_t end = i;
  while (end > start && buf_[pos_ + end - 1] == ' ') --end;
  endField();
  return take(start, end);
}

Value TextReader::readValue() {
  int line = line_;
  bool quoted = false;
  std::string_view raw = fieldBytes(&quoted);
  if (quoted) return Value(gbkToUtf8(raw));
  if (raw.empty()) return Value();
  double d = 0;
  if (isNumericText(raw, &d)) {
    // Val gives infinity past the range of a double: a read error rather
    // than a value no sum can use. 81 bytes hold more than the 40 characters
    // a message shows, so a huge field is never decoded whole.
    if (!(std::fabs(d) <= std::numeric_limits<double>::max()))
      throw ReadError(path_, line,
                      "数字 " + clipForMessage(gbkToUtf8(raw.substr(0, 81))) + " 超出数值的范围");
    return Value(d);
  }
  return Value(gbkToUtf8(raw));
}

}  // namespace kv
