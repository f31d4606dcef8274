/*
 * Converts text between GBK bytes and UTF-8, with lookup tables doing the work for each character.
 * The first text holding a non-ASCII byte makes tables() build them through iconv; pure ASCII text
 * is copied and never needs the converter. Decoding tries a two-byte character, then a single
 * byte, and otherwise maps the byte into a reserved private-use range. Encoding splits the UTF-8
 * into code points, turns that range back into raw bytes and looks the others up, writing '?'
 * where there is no entry.
 */
#include "textio/gbk.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kv {

namespace {

// Covers U+F780 to U+F7FF: byte 0x81 becomes U+F781 and byte 0xFF becomes U+F7FF.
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

  // Tries every possible byte sequence once in both directions. Throws when iconv lacks the code
  // page; as the tables are then not built, the next non-ASCII conversion tries again.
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
      // Puts the converter back in its initial state, so that an input rejected earlier cannot
      // affect this one.
      iconv(dec, nullptr, nullptr, nullptr, nullptr);
      if (iconv(dec, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
      // Four bytes of UTF-32 are exactly one code point; a sequence giving none or several has no
      // place in a table of single characters.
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
    // ASCII bypasses the tables, and encode has room for the BMP only. The raw range is left out
    // because a real character there would be encoded as a raw byte; surrogates cannot be written
    // as valid UTF-8.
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
        // Bytes B0 A1 (U+554A) go to 47 * 192 + 97 = 9121. The last pair, FE FE, gives 24190,
        // inside the 24192 entries.
        decode2[(lead - 0x81) * 192 + (trail - 0x40)] = cp;
        // The smallest pair value is 0x8140, so it can never be mistaken for a single byte, which
        // stays below 0x100.
        encode[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    iconv_close(dec);
    iconv_close(enc);
  }
};

const GbkTables& tables() {
  // Built on the first call and shared from then on; the language makes concurrent first calls
  // wait for one construction.
  static const GbkTables t;
  return t;
}

// Does not check cp: callers must pass a valid code point. U+554A comes out as E5 95 8A.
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
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so they count as ill-formed,
  // like a stray continuation byte.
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
      // Only the lead is passed over, so a valid character right after a broken sequence is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = cp << 6 | (t & 0x3F);
  }
  // Two-byte forms need no test here, since leads start at 0xC2. A surrogate such as ED A0 80 is
  // refused and yields three replacement code points, one for each byte.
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

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
  if (allAscii(gbk)) return std::string(gbk);
  const GbkTables& t = tables();
  std::string out;
  // A two-byte character usually takes three bytes in UTF-8. Raw bytes take three each, so the
  // string may still grow beyond this.
  out.reserve(gbk.size() * 3 / 2);
  std::size_t n = gbk.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A lead that is the last byte of the text has no trail and is handled as a single byte below.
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
    // Reached also when a pair is no character. Just the first byte is consumed, so in 81 2C the
    // 0x81 becomes U+F781 and the comma remains a comma.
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
      // The range check keeps code points above the BMP from indexing past the table; they end as
      // '?'.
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

}  // namespace kv
