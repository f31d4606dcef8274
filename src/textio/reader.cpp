#include "textio/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

TextReader::TextReader(const std::string& path) : path_(path) {
  RegularFile f = openRegular(path, O_RDONLY);
  if (f.fd < 0) throw ReadError(path, 0, "无法打开文件：" + f.problem);
  fd_ = f.fd;
  buf_.resize(kReadChunk);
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
  // Any byte from 0x80 up sets this high bit: only such a line is converted.
  int high = 0;
  // The bytes read ahead are scanned in place; at() reads more only at their end.
  do {
    const char* const bytes = buf_.data() + pos_;
    for (const std::size_t ahead = end_ - pos_; i < ahead && !isLineEnd(bytes[i]); ++i)
      high |= static_cast<unsigned char>(bytes[i]);
  } while (pos_ + i == end_ && at(i) >= 0);
  std::size_t next = i;
  bool ended = false;
  if (at(i) >= 0) {
    if (at(i) == '\r' && at(i + 1) == '\n') ++next;
    ++next;
    ended = true;
  }
  std::string_view line(buf_.data() + pos_, i);
  if (high >= 0x80) {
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

// A byte of a plain number line: digits, blanks, signs, points and commas.
constexpr bool plainByte(unsigned char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '+' || c == '-' || c == '.' ||
         c == ',';
}

// What one line holds, as far as the hole lines' reading can fault on it.
struct PlainLine {
  std::size_t end = 0;     // offset of its LF
  std::size_t fields = 0;  // as the hole lines split them
};

}  // namespace

bool TextReader::skipPlainLines(std::span<const FieldLimits> lines, int thenLines) {
  // Holes are a few kilobytes at most; the check never grows the buffer
  // towards its limit.
  constexpr std::size_t kPeekLimit = kReadChunk;
  // A read that fails while checking is told by the read that needs its bytes.
  auto have = [&](std::size_t i) {
    try {
      return at(i) >= 0;
    } catch (const ReadError& e) {
      if (fd_ >= 0) throw;  // not a failed read: the file is still open
      failed_ = e.cause();
      return false;
    }
  };
  // The line from offset i: false for a byte other than a plain one, a CR
  // other than before LF, or no LF within the limit.
  auto plainLine = [&](std::size_t i, PlainLine* line) {
    const std::size_t start = i;
    std::size_t commas = 0;
    bool ended = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time while the byte after them is read ahead too:
    // a CR is plain only when an LF follows it. The commas are counted per
    // byte lane, which holds 255 at most: a line that long is left to the
    // general way.
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i counted = _mm_setzero_si128();
    const char* bytes = buf_.data() + pos_;
    std::size_t ahead = end_ - pos_;
    while (!ended && i - start < 255 * 16) {
      if (i + 16 >= ahead) {
        if (i + 16 >= kPeekLimit || !have(i + 16)) break;
        bytes = buf_.data() + pos_;
        ahead = end_ - pos_;
      }
      const char* const p = bytes + i;
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto is = [&](char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
      const __m128i lfs = is('\n'), crs = is('\r');
      const __m128i signToNine =
          _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8('+')), b),
                        _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8('9')), b));
      const __m128i plain =
          _mm_or_si128(_mm_andnot_si128(is('/'), signToNine),
                       _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(lfs, crs)));
      const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(lfs));
      const unsigned lfAfter = lf >> 1 | (p[16] == '\n' ? 0x8000u : 0u);
      const unsigned bad = (~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu) |
                           (static_cast<unsigned>(_mm_movemask_epi8(crs)) & ~lfAfter);
      __m128i commas16 = is(',');
      unsigned mine = 0xFFFFu;  // the bytes of this line
      if (lf != 0) {
        const int k = __builtin_ctz(lf);
        mine = (1u << k) - 1;
        commas16 =
            _mm_and_si128(commas16, _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(k))));
        line->end = i + static_cast<std::size_t>(k);
        ended = true;
      } else {
        i += 16;
      }
      if (bad & mine) return false;
      counted = _mm_sub_epi8(counted, commas16);  // a comma's lane is -1
    }
    const __m128i sums = _mm_sad_epu8(counted, _mm_setzero_si128());
    commas += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
              static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
    for (; !ended; ++i) {
      if (i >= kPeekLimit || !have(i)) return false;
      const char c = buf_[pos_ + i];
      if (c == '\n') {
        line->end = i;
        ended = true;
      } else if (c == '\r') {
        if (!have(i + 1) || buf_[pos_ + i + 1] != '\n') return false;
      } else if (!plainByte(static_cast<unsigned char>(c))) {
        return false;
      } else {
        commas += c == ',';
      }
    }
    // A comma just before the line's end leaves no field after it.
    std::size_t length = line->end - start;
    if (length > 0 && buf_[pos_ + line->end - 1] == '\r') --length;
    line->fields = length == 0 ? 0 : commas + 1 - (buf_[pos_ + start + length - 1] == ',');
    return true;
  };

  std::size_t i = 0;
  for (const FieldLimits& limits : lines) {
    PlainLine line;
    if (!plainLine(i, &line) || line.fields < limits.min || line.fields > limits.max) return false;
    i = line.end + 1;
  }
  const std::size_t skipped = i;
  // The lines after them end as readLineView ends them.
  for (int n = 0; n < thenLines; ++n) {
    while (i < kPeekLimit && have(i) && !isLineEnd(buf_[pos_ + i])) ++i;
    if (i >= kPeekLimit || !have(i)) return false;
    if (buf_[pos_ + i] == '\r' && have(i + 1) && buf_[pos_ + i + 1] == '\n') ++i;
    ++i;
  }
  while (i < kPeekLimit && have(i) && isLineEnd(buf_[pos_ + i])) ++i;
  if (i >= kPeekLimit || !have(i)) return false;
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
