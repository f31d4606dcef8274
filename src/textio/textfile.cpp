#include "textio/textfile.h"

#include "textio/append_seam.h"

#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace kv {

namespace {

// ---------------------------------------------------------------- GBK tables

constexpr char32_t kRawBase = 0xF780;  // raw byte b is kept as kRawBase + (b - 0x80)

bool isRawCodePoint(char32_t cp) {
  return cp >= kRawBase && cp < kRawBase + 0x80;
}

// Code page 936 as a pair of tables built once from the C library's converter.
// Only characters that convert both ways to the same bytes are kept, so any
// decoded text encodes back to exactly the bytes it came from.
struct GbkTables {
  // index (lead - 0x81) * 192 + (trail - 0x40); 0 when not a character.
  std::array<char32_t, 126 * 192> decode2{};
  char32_t decode1[128] = {};  // single bytes 0x80..0xFF that are characters
  // Code point (BMP) -> bytes: high byte lead, low byte trail; a value below
  // 0x100 is a single byte; 0 when the code page has no such character.
  std::array<std::uint16_t, 0x10000> encode{};

  GbkTables() {
    iconv_t dec = iconv_open("UTF-32LE", "CP936");
    iconv_t enc = iconv_open("CP936", "UTF-32LE");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("the GBK (CP936) converter is not available");
    }
    auto decodeBytes = [&](const unsigned char* in, std::size_t len, char32_t* cp) {
      char inBuf[2];
      std::memcpy(inBuf, in, len);
      char outBuf[16];
      char* ip = inBuf;
      std::size_t il = len;
      char* op = outBuf;
      std::size_t ol = sizeof outBuf;
      iconv(dec, nullptr, nullptr, nullptr, nullptr);
      if (iconv(dec, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
      if (op - outBuf != 4) return false;
      std::uint32_t v;
      std::memcpy(&v, outBuf, 4);  // little endian host
      *cp = static_cast<char32_t>(v);
      return true;
    };
    auto encodeCp = [&](char32_t cp, std::string* bytes) {
      std::uint32_t v = cp;
      char inBuf[4];
      std::memcpy(inBuf, &v, 4);
      char outBuf[8];
      char* ip = inBuf;
      std::size_t il = 4;
      char* op = outBuf;
      std::size_t ol = sizeof outBuf;
      iconv(enc, nullptr, nullptr, nullptr, nullptr);
      if (iconv(enc, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
      bytes->assign(outBuf, op);
      return true;
    };
    auto usable = [](char32_t cp) {
      return cp >= 0x80 && cp < 0x10000 && !isRawCodePoint(cp) && !(cp >= 0xD800 && cp < 0xE000);
    };
    std::string back;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      unsigned char in = static_cast<unsigned char>(b);
      char32_t cp;
      if (decodeBytes(&in, 1, &cp) && usable(cp) && encodeCp(cp, &back) && back.size() == 1 &&
          static_cast<unsigned char>(back[0]) == b) {
        decode1[b - 0x80] = cp;
        encode[cp] = static_cast<std::uint16_t>(b);
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        char32_t cp;
        if (!decodeBytes(in, 2, &cp) || !usable(cp) || !encodeCp(cp, &back)) continue;
        if (back.size() != 2 || static_cast<unsigned char>(back[0]) != lead ||
            static_cast<unsigned char>(back[1]) != trail)
          continue;
        decode2[(lead - 0x81) * 192 + (trail - 0x40)] = cp;
        encode[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    iconv_close(dec);
    iconv_close(enc);
  }
};

const GbkTables& tables() {
  static const GbkTables t;
  return t;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Next code point of a UTF-8 text; an ill-formed sequence yields one
// replacement code point (0xFFFD) per byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5) len = 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = cp << 6 | (t & 0x3F);
  }
  bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

bool allAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// ---------------------------------------------------------------- fields

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string withLine(const std::string& file, int line, const std::string& what) {
  if (line <= 0) return file + "：" + what;
  return file + "，第" + std::to_string(line) + "行：" + what;
}

}  // namespace

std::string systemErrorText(int err) {
  // A table rather than a switch: some numbers share a value on some
  // systems (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP).
  static const struct {
    int err;
    const char* text;
  } texts[] = {
      {ENOENT, "文件或文件夹不存在"},
      {EACCES, "没有访问权限"},
      {EPERM, "没有访问权限"},
      {ENOSPC, "磁盘空间不足"},
      {EDQUOT, "超出了磁盘配额"},
      {EFBIG, "文件超过允许的大小"},
      {EIO, "读写设备出错"},
      {EROFS, "文件系统只读"},
      {EISDIR, "这是一个文件夹"},
      {ENOTDIR, "路径中有一项不是文件夹"},
      {EMFILE, "打开的文件太多"},
      {ENFILE, "打开的文件太多"},
      {ENAMETOOLONG, "文件名太长"},
      {ELOOP, "符号链接太多或成环"},
      {ETXTBSY, "文件正被执行，不能写入"},
      {EBUSY, "设备或文件正忙"},
      {ENXIO, "设备不存在，或管道没有读取的一方"},
      {EAGAIN, "资源暂时不可用，请稍后再试"},
      {EWOULDBLOCK, "资源暂时不可用，请稍后再试"},
      {EEXIST, "文件已存在"},
      {EINVAL, "参数无效，文件系统不支持这一操作"},
      {ENODEV, "没有这样的设备，或设备不支持这一操作"},
      {ESTALE, "网络文件已失效，请重新打开"},
      {EXDEV, "不能跨文件系统移动"},
      {ENOTEMPTY, "文件夹不是空的"},
      {EINTR, "操作被中断"},
      {ENOMEM, "内存不足"},
      {ENOLCK, "无法给文件加锁"},
      {EOPNOTSUPP, "文件系统不支持这一操作"},
      {ENOTSUP, "文件系统不支持这一操作"},
      {ETIMEDOUT, "操作超时"},
      {ENOTCONN, "网络连接已断开"},
      {ECONNRESET, "网络连接已断开"},
      {EHOSTUNREACH, "网络主机无法到达"},
      {EBADF, "文件句柄无效"},
      {EPIPE, "管道已断开"},
      {ESPIPE, "不能在其中定位（不是普通文件）"},
      {EOVERFLOW, "文件太大，无法处理"},
      {EMLINK, "链接太多"},
      {ECANCELED, "操作已取消"},
      {EDEADLK, "加锁会造成死锁"},
  };
  for (const auto& t : texts)
    if (t.err == err) return t.text;
  return "系统错误（错误号 " + std::to_string(err) + "）";
}

std::string gbkToUtf8(std::string_view gbk) {
  if (allAscii(gbk)) return std::string(gbk);
  const GbkTables& t = tables();
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  std::size_t n = gbk.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
      unsigned char trail = static_cast<unsigned char>(gbk[i + 1]);
      if (trail >= 0x40 && trail <= 0xFE) {
        char32_t cp = t.decode2[(b - 0x81) * 192 + (trail - 0x40)];
        if (cp != 0) {
          appendUtf8(out, cp);
          i += 2;
          continue;
        }
      }
    }
    char32_t single = t.decode1[b - 0x80];
    appendUtf8(out, single != 0 ? single : kRawBase + (b - 0x80));
    ++i;
  }
  return out;
}

std::string utf8ToGbk(std::string_view utf8) {
  if (allAscii(utf8)) return std::string(utf8);
  const GbkTables& t = tables();
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = nextUtf8(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (isRawCodePoint(cp)) {
      out += static_cast<char>(0x80 + (cp - kRawBase));
    } else {
      std::uint16_t e = cp < 0x10000 ? t.encode[cp] : 0;
      if (e == 0) {
        out += '?';  // the code page has no such character
      } else if (e < 0x100) {
        out += static_cast<char>(e);
      } else {
        out += static_cast<char>(e >> 8);
        out += static_cast<char>(e & 0xFF);
      }
    }
  }
  return out;
}

std::size_t gbkColumns(std::string_view utf8) {
  if (allAscii(utf8)) return utf8.size();
  return utf8ToGbk(utf8).size();
}

// ---------------------------------------------------------------- errors

ReadError::ReadError(std::string file, int line, std::string what)
    : std::runtime_error(withLine(file, line, what)),
      file_(std::move(file)),
      line_(line),
      cause_(std::move(what)) {}

WriteError::WriteError(std::string file, std::string what, int error)
    : std::runtime_error(file + "：" + what),
      file_(std::move(file)),
      cause_(std::move(what)),
      error_(error) {}

// ---------------------------------------------------------------- opening

namespace {

// Why a file that exists is not read or written: a folder by name, anything
// else that is not a regular file (FIFO, device, socket) as such.
std::string notRegular(mode_t mode) {
  return S_ISDIR(mode) ? systemErrorText(EISDIR) : "不是普通文件";
}

struct RegularFile {
  int fd = -1;
  struct stat st {};
  std::string problem;  // why fd is -1
};

// Opens a regular file without ever waiting on a FIFO or a device: what is
// not a regular file is refused before it is opened, and the descriptor is
// checked again, since the name may have been replaced in between.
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

}  // namespace

// ---------------------------------------------------------------- reader

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// No line of these files is longer than a few kilobytes; a line or quoted
// field past this is not what the program reads, and reading stops there, so
// memory stays flat whatever a file holds.
constexpr std::size_t kMaxLine = 1024 * 1024;
constexpr std::size_t kMaxBuffer = kMaxLine + 2;  // and its CR LF

// One read of up to `size` bytes, past interruptions: 0 at the end of the
// file; a failure is a read error at `line`.
std::size_t readChunk(int fd, char* into, std::size_t size, const std::string& path, int line) {
  for (;;) {
    const ssize_t r = ::read(fd, into, size);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) throw ReadError(path, line, "无法读取文件：" + systemErrorText(errno));
  }
}

}  // namespace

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
  if (fd_ < 0) return false;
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

// Reads one field and moves past the comma or line end that closes it.
// Returns the field's raw bytes.
std::string_view TextReader::fieldBytes(bool numeric, bool* quoted) {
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
  if (numeric) {
    for (int c; !separator(c = at(i)) && c != ' ';) ++i;
    const std::size_t end = i;
    // After a space, the field's comma or line end still belongs to it.
    while (at(i) == ' ') ++i;
    if (separator(at(i))) endField();
    return take(start, end);
  }
  while (!separator(at(i))) ++i;
  std::size_t end = i;
  while (end > start && buf_[pos_ + end - 1] == ' ') --end;
  endField();
  return take(start, end);
}

namespace {

ReadError doesNotFit(const std::string& path, int line, std::string_view raw, const char* target) {
  // 81 bytes hold more than the 40 characters a message shows (a character
  // cut in two falls into the clipped part); a huge field is never decoded whole.
  return ReadError(
      path, line,
      "数字 " + clipForMessage(gbkToUtf8(raw.substr(0, 81))) + " 超出" + target + "的范围");
}

// A number beyond the range of its target (Val gives infinity past the range
// of a double) is a read error rather than a value no sum can use.
void checkFits(const std::string& path, int line, std::string_view raw, double d, double max,
               const char* target) {
  if (!(std::fabs(d) <= max)) throw doesNotFit(path, line, raw, target);
}

}  // namespace

Value TextReader::readValue() {
  int line = line_;
  bool quoted = false;
  std::string_view raw = fieldBytes(false, &quoted);
  if (quoted) return Value(gbkToUtf8(raw));
  if (raw.empty()) return Value();
  double d = 0;
  if (isNumericText(raw, &d)) {
    checkFits(path_, line, raw, d, std::numeric_limits<double>::max(), "数值");
    return Value(d);
  }
  return Value(gbkToUtf8(raw));
}

std::string TextReader::readText() {
  bool quoted = false;
  return gbkToUtf8(fieldBytes(false, &quoted));
}

// A lead byte of the code page stops Val before its trail byte, so the raw
// bytes give the same number as the decoded text.
double TextReader::readNumber() {
  int line = line_;
  bool quoted = false;
  std::string_view raw = fieldBytes(true, &quoted);
  double d = Val(raw);
  checkFits(path_, line, raw, d, std::numeric_limits<double>::max(), "双精度数");
  return d;
}

float TextReader::readSingle() {
  int line = line_;
  bool quoted = false;
  std::string_view raw = fieldBytes(true, &quoted);
  double d = Val(raw);
  checkFits(path_, line, raw, d, std::numeric_limits<float>::max(), "单精度数");
  return static_cast<float>(d);
}

std::int16_t TextReader::readInt16() {
  int line = line_;
  bool quoted = false;
  std::string_view raw = fieldBytes(true, &quoted);
  double d = Val(raw);
  try {
    return ToInt16(d);
  } catch (const std::out_of_range&) {
    throw doesNotFit(path_, line, raw, "16 位整数");
  }
}

// ---------------------------------------------------------------- writer

void RecordWriter::put(std::string_view utf8) {
  std::string g = utf8ToGbk(utf8);
  std::size_t lastEnd = g.find_last_of("\r\n");
  if (lastEnd == std::string::npos)
    column_ += g.size();
  else
    column_ = g.size() - lastEnd - 1;
  bytes_ += g;
}

void RecordWriter::print(const std::vector<PrintItem>& items) {
  for (const PrintItem& item : items) {
    if (item.value.isNumber())
      put(printedForm(item.value));
    else if (item.value.isText())
      put(item.value.text());
    if (item.sep == ',') {
      std::size_t next = (column_ / 14 + 1) * 14;
      put(std::string(next - column_, ' '));
    }
  }
  if (items.empty() || (items.back().sep != ';' && items.back().sep != ',')) {
    bytes_ += "\r\n";
    column_ = 0;
  }
}

void RecordWriter::write(const std::vector<Value>& items) {
  bool first = true;
  for (const Value& v : items) {
    if (!first) put(",");
    first = false;
    if (v.isNumber())
      put(generalForm(v));
    else if (v.isText())
      put("\"" + v.text() + "\"");
  }
  bytes_ += "\r\n";
  column_ = 0;
}

void RecordWriter::text(std::string_view utf8, bool line) {
  put(utf8);
  if (line) {
    bytes_ += "\r\n";
    column_ = 0;
  }
}

void RecordWriter::append(const RecordWriter& other) {
  if (other.bytes_.empty()) return;
  bytes_ += other.bytes_;
  column_ = other.column_;
}

void RecordWriter::clear() {
  bytes_.clear();
  column_ = 0;
}

// ---------------------------------------------------------------- files

std::uint64_t fileLength(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

}  // namespace kv

namespace kv {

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
