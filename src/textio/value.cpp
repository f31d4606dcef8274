/*
 * Converts between numbers and their text: doubles to general, printed or pattern forms, and text
 * back to doubles. Writing goes through two helpers, one for the general form and one for '#'/'0'
 * patterns, both given 15 significant digits for doubles and 7 for singles. Reading goes through
 * Val, which tries the inline quick path first and falls back to valGeneral; isNumericText checks
 * the shape of a whole text before handing it to Val. A text value does its arithmetic through
 * that same check, so it throws where Val would simply stop early. The rounding helpers at the end
 * turn doubles into whole numbers and throw when the result does not fit.
 */
#include "textio/value.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace kv {

namespace {

// Number text is always in the C locale: the Qt layer switches the process
// locale to the user's, which would otherwise turn "." into ",".
double parseDecimal(std::string_view clean) {
  double d = 0;
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), d);
  // from_chars leaves d untouched when the number is out of range, so strtod_l decides what comes
  // back: infinity for 1e400, zero or a tiny value for an underflow.
  if (ec == std::errc::result_out_of_range) {
    // Created once, on the first out-of-range number, and kept for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    d = strtod_l(std::string(clean).c_str(), nullptr, c);
  }
  (void)ptr;
  return d;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits of |d| rounded to `precision` significant digits: d ~ 0.D * 10^(exp+1).
struct Decimal {
  std::string digits;
  int exp = 0;  // decimal exponent of the first digit
};

// Scientific form has one digit before the point, so precision - 1 decimals give exactly
// `precision` digits. 1234.5 at 7 digits is written 1.234500e+03 and yields digits "1234500" with
// exp 3.
Decimal decimalDigits(double d, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific,
                           precision - 1);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Decimal out;
  std::size_t e = s.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (isDigit(s[i])) out.digits += s[i];
  int exp = 0;
  // from_chars takes a '-' but not a '+', so a plus sign has to be stepped over.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  out.exp = exp;
  return out;
}

// |d| as N / 10^k for a whole N of at most 15 digits and k <= 4 (whole
// numbers, and the few decimals of most readings), when d is the double
// nearest it; nothing for any other number.
struct ShortDecimal {
  std::uint64_t n;
  int k;
};
std::optional<ShortDecimal> asShortDecimal(double d) {
  const double a = std::fabs(d);
  // Four decimals and the 1e15 limit stay inside the range where the general form at 15 digits
  // uses fixed notation (0.0001 is its smallest power of ten). Widening either would make
  // shortDecimal differ from to_chars.
  for (int k = 0; k <= 4; ++k) {
    const double p = detail::kExactPowersOfTen[k];
    const double x = a * p;
    // a * p may itself be rounded, so dividing back is what proves that N / 10^k gives a. The
    // comparison is negated so that NaN is skipped too.
    if (!(x < 1e15) || x != std::floor(x) || x / p != a) continue;
    return ShortDecimal{static_cast<std::uint64_t>(x), k};
  }
  return std::nullopt;
}

// The 15-digit general form of a short decimal, written from N's digits:
// rounding d to 15 digits gives N / 10^k back, in fixed notation. Empty for
// any other number.
std::string shortDecimal(double d) {
  if (const auto s = asShortDecimal(d)) {
    auto n = s->n;
    int decimals = s->k;
    // N can still end in zeros, because the product for a smaller k may miss the whole number by
    // rounding. 0.07 * 100 is not exactly 7, so 0.07 arrives as 70 with k = 3 and becomes 7 with
    // two decimals; the padding below then makes "007" and the point "0.07".
    for (; decimals > 0 && n % 10 == 0; --decimals) n /= 10;
    std::string digits = std::to_string(n);
    const auto point = static_cast<std::size_t>(decimals);
    if (digits.size() <= point) digits.insert(0, point + 1 - digits.size(), '0');
    if (point > 0) digits.insert(digits.size() - point, 1, '.');
    return d < 0 ? "-" + digits : digits;
  }
  return {};
}

// Zero, NaN and infinities are settled first, so the steps below see only finite, nonzero numbers.
// An empty result from shortDecimal means that to_chars must do the work.
std::string generalWithPrecision(double d, int precision) {
  if (d == 0) return "0";  // also -0
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Inf" : "Inf";
  std::string s = precision == 15 ? shortDecimal(d) : std::string();
  if (s.empty()) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
    s.assign(buf, res.ptr);
  }
  for (char& c : s)
    if (c == 'e') c = 'E';
  // .5 rather than 0.5
  if (s.starts_with("0.")) {
    s.erase(0, 1);
  } else if (s.starts_with("-0.")) {
    s.erase(1, 1);
  }
  return s;
}

std::string withLeadingZero(std::string g) {
  if (g.starts_with('.')) return "0" + g;
  if (g.starts_with("-.")) return "-0" + g.substr(1);
  return g;
}

// Works on a string of decimal digits, with no arithmetic on d. 1.005 with "0.00" has the digits
// 1005 followed by zeros; three are kept, the next is 5, so "100" becomes "101" and the result is
// "1.01", although the double lies slightly below 1.005.
std::string formatDigits(double d, int precision, std::string_view pattern) {
  if (std::isnan(d) || std::isinf(d)) return generalWithPrecision(d, precision);
  std::size_t point = pattern.find('.');
  std::string_view intPat = pattern.substr(0, point);
  std::string_view fracPat = point == std::string_view::npos ? "" : pattern.substr(point + 1);
  int decimals = static_cast<int>(fracPat.size());
  // The first '0' forces every place from there to the point: "#00" needs at least two digits,
  // "0##" three.
  std::size_t firstZero = intPat.find('0');
  std::size_t minInt = firstZero == std::string_view::npos ? 0 : intPat.size() - firstZero;

  // round(|d| * 10^decimals), half away from zero, on the decimal digits the
  // user sees rather than on the binary expansion.
  std::string whole;
  if (d != 0) {
    Decimal dec = decimalDigits(d, precision);
    // How many leading digits survive: those before the point (exp + 1) plus the pattern's
    // decimals. It is zero or negative when the number starts to the right of the last place
    // shown.
    int keep = dec.exp + 1 + decimals;
    int n = static_cast<int>(dec.digits.size());
    if (keep <= 0) {
      // With keep at 0 the first digit sits just past the last place and alone decides the
      // rounding: 0.06 with "0.0" gives 0.1. Further right, the number is below half a unit and
      // gives 0.
      whole = (keep == 0 && dec.digits[0] >= '5') ? "1" : "0";
    } else if (keep >= n) {
      whole = dec.digits + std::string(static_cast<std::size_t>(keep - n), '0');
    } else {
      whole = dec.digits.substr(0, static_cast<std::size_t>(keep));
      if (dec.digits[static_cast<std::size_t>(keep)] >= '5') {
        // Carries through trailing nines; when all are nines, a new leading 1 is needed. 9.99 with
        // "0.0" keeps "99", which turns to "00" and then "100", shown as 10.0.
        int i = keep - 1;
        while (i >= 0 && whole[static_cast<std::size_t>(i)] == '9') {
          whole[static_cast<std::size_t>(i)] = '0';
          --i;
        }
        if (i < 0)
          whole.insert(whole.begin(), '1');
        else
          ++whole[static_cast<std::size_t>(i)];
      }
    }
  }
  // Leaves at least one digit before the decimals, so the split below cannot underflow. A zero
  // value arrives here as an empty string and is filled entirely by this padding.
  if (whole.size() < static_cast<std::size_t>(decimals) + 1)
    whole.insert(0, static_cast<std::size_t>(decimals) + 1 - whole.size(), '0');
  std::string intDigits = whole.substr(0, whole.size() - static_cast<std::size_t>(decimals));
  std::string fracDigits = whole.substr(whole.size() - static_cast<std::size_t>(decimals));

  // Leading zeros go first and only the places demanded by '0' come back, so 0.5 with "#.0" is
  // ".5" and with "0.0" is "0.5".
  std::size_t lead = intDigits.find_first_not_of('0');
  intDigits = lead == std::string::npos ? "" : intDigits.substr(lead);
  if (intDigits.size() < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');

  // '#' after the point drops trailing zeros, '0' keeps its digit.
  std::size_t fracLen = fracDigits.size();
  while (fracLen > 0 && fracPat[fracLen - 1] == '#' && fracDigits[fracLen - 1] == '0') --fracLen;
  fracDigits.resize(fracLen);

  std::string out;
  if (d < 0) out += '-';
  out += intDigits;
  // The point depends on the pattern alone, so it stays even when '#' has dropped all the
  // decimals: 2 with "0.##" gives "2.".
  if (point != std::string_view::npos) {
    out += '.';
    out += fracDigits;
  }
  return out;
}

}  // namespace

Value Value::single(float f) {
  Value v;
  v.kind_ = Kind::Single;
  v.num_ = static_cast<double>(f);
  return v;
}

bool Value::isNumeric() const {
  return isNumber() || (isText() && isNumericText(text_));
}

// Reached from num() for text values only. The text is parsed anew on each call, as the number is
// not stored.
double Value::textNum() const {
  double d = 0;
  if (!isNumericText(text_, &d)) throw TypeMismatch("“" + clipForMessage(text_) + "”不是数字");
  return d;
}

std::string Value::str() const {
  return plainText(*this);
}

std::string generalForm(double d) {
  return generalWithPrecision(d, 15);
}
bool generalFormReadsBack(double d) {
  // A short decimal's form is N / 10^k itself, and d the double nearest it;
  // -0 is written as 0.
  return d == 0 ? !std::signbit(d) : asShortDecimal(d).has_value();
}
std::string generalForm(float f) {
  return generalWithPrecision(static_cast<double>(f), 7);
}

std::string generalForm(const Value& v) {
  // Narrowing restores the original float exactly and selects the 7-digit overload; passing the
  // double would print digits the float never had.
  if (v.isSingle()) return generalForm(static_cast<float>(v.num()));
  if (v.isNumber()) return generalForm(v.num());
  return plainText(v);
}

std::string plainText(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
      return "";
    case Value::Kind::Text:
      return v.text();
    case Value::Kind::Double:
    case Value::Kind::Single:
      break;
  }
  return withLeadingZero(generalForm(v));
}

std::string plainText(double d) {
  return withLeadingZero(generalForm(d));
}

std::string signedForm(const Value& v) {
  if (!v.isNumber()) return plainText(v);
  std::string g = generalForm(v);
  if (g.starts_with('-')) return g;
  return " " + g;
}

std::string signedForm(double d) {
  return signedForm(Value(d));
}
std::string printedForm(const Value& v) {
  if (!v.isNumber()) return plainText(v);
  return signedForm(v) + " ";
}
std::string printedForm(double d) {
  return printedForm(Value(d));
}

std::string Format(const Value& v, std::string_view pattern) {
  switch (v.kind()) {
    case Value::Kind::Empty:
      return formatDigits(0, 15, pattern);
    case Value::Kind::Single:
      return formatDigits(v.num(), 7, pattern);
    case Value::Kind::Double:
      return formatDigits(v.num(), 15, pattern);
    case Value::Kind::Text:
      break;
  }
  double d = 0;
  if (isNumericText(v.text(), &d)) return formatDigits(d, 15, pattern);
  return v.text();
}

std::string Format(double d, std::string_view pattern) {
  return formatDigits(d, 15, pattern);
}
std::string Format(float f, std::string_view pattern) {
  return formatDigits(static_cast<double>(f), 7, pattern);
}

namespace {

// The digits, point and exponent of a number with its blanks taken out, on
// the stack unless the text is longer than any usual number.
class CleanNumber {
 public:
  // The 65th character moves the first 64 into big_, which from then on holds the whole text.
  // Appending after a resize back to 64 or fewer would leave big_ out of step, so shrinking has to
  // be the last change before view().
  void operator+=(char c) {
    if (size_ < sizeof small_)
      small_[size_] = c;
    else {
      if (big_.empty()) big_.assign(small_, size_);
      big_ += c;
    }
    ++size_;
  }
  std::size_t size() const { return size_; }
  void resize(std::size_t n) {
    size_ = n;
    if (!big_.empty()) big_.resize(n);
  }
  std::string_view view() const {
    // small_ still holds the first 64 characters after a spill, so it serves again once a resize
    // brings the size back down. The view points into this object and lasts only as long as it
    // does.
    return size_ <= sizeof small_ ? std::string_view(small_, size_) : std::string_view(big_);
  }

 private:
  char small_[64];
  std::string big_;
  std::size_t size_ = 0;
};

}  // namespace

double Val(std::string_view text) {
  double quick = 0;
  bool blanksAfter = false;
  const char* const end = text.data() + text.size();
  // "12abc" is settled here as 12, while "1 2" stops at the 2 with blanks before it and goes to
  // valGeneral, which reads 12.
  const char* const stop = detail::quickNumber(text.data(), end, &quick, &blanksAfter);
  // Blanks at the end change nothing; after blanks inside (or a second sign)
  // the general path decides; any other byte ends the number.
  if (stop == end || (stop && !blanksAfter)) return quick;
  return detail::valGeneral(text);
}

// Gathers the number without its blanks and sign into `clean`, then parses that once. The lambda
// runs before each byte is looked at, which is what lets blanks stand between any two characters.
double detail::valGeneral(std::string_view text) {
  CleanNumber clean;
  std::size_t i = 0;
  std::size_t n = text.size();
  auto skip = [&] {
    while (i < n && isBlank(text[i])) ++i;
  };
  bool negative = false;
  skip();
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  for (;; ++i) {
    skip();
    if (i >= n || !isDigit(text[i])) break;
    clean += text[i];
    anyDigit = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (clean.size() == 0) clean += '0';
    clean += '.';
    for (;; ++i) {
      skip();
      if (i >= n || !isDigit(text[i])) break;
      clean += text[i];
      anyDigit = true;
    }
  }
  // Tested before the exponent, so "-", "." and "E5" all give 0.
  if (!anyDigit) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    // Remembers where the mantissa ends, so that an exponent mark without digits can be taken
    // back: "5E+" reads as 5. A 'D' is stored as 'e', the only exponent letter from_chars knows:
    // "1.5D3" gives 1500.
    const std::size_t mantissa = clean.size();
    clean += 'e';
    skip();
    if (i < n && (text[i] == '-' || text[i] == '+')) {
      clean += text[i];
      ++i;
    }
    bool expDigit = false;
    for (;; ++i) {
      skip();
      if (i >= n || !isDigit(text[i])) break;
      clean += text[i];
      expDigit = true;
    }
    if (!expDigit) clean.resize(mantissa);
  }
  double d = parseDecimal(clean.view());
  // Keeps "-0" from becoming a negative zero, matching the quick path.
  if (d == 0) return 0;
  return negative ? -d : d;
}

// Stricter than Val: blanks may stand only at the ends, and an exponent mark needs digits. "1 2"
// and "5E" are refused here, though Val reads 12 and 5. `out` is written only on success.
bool isNumericText(std::string_view text, double* out) {
  std::size_t i = 0;
  std::size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (n > i && isBlank(text[n - 1])) --n;
  std::size_t start = i;
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  bool anyDigit = false;
  while (i < n && isDigit(text[i])) {
    ++i;
    anyDigit = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      ++i;
      anyDigit = true;
    }
  }
  if (!anyDigit) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    bool expDigit = false;
    while (i < n && isDigit(text[i])) {
      ++i;
      expDigit = true;
    }
    if (!expDigit) return false;
  }
  if (i != n) return false;
  if (out) *out = Val(text.substr(start, n - start));
  return true;
}

std::string_view TrimView(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string Trim(std::string_view s) {
  return std::string(TrimView(s));
}

bool readsBackQuoted(const Value& v) {
  return !v.isText() || v.text().find('"') == std::string::npos;
}

std::string clipForMessage(std::string_view utf8, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Checked only at the first byte of a character, so the cut never splits one, and a text of
    // exactly maxChars characters comes back whole.
    if (chars == maxChars) return std::string(utf8.substr(0, i)) + "…";
    ++chars;
  }
  return std::string(utf8);
}

// Bytes of multi-byte UTF-8 characters lie outside a to z, so they pass unchanged and the length
// stays the same.
std::string UCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UCase(c);
  return out;
}

long long detail::roundEvenGeneral(double x) {
  // Independent of the floating-point rounding mode.
  double r = std::floor(x);
  double frac = x - r;
  // frac is measured up from the floor, so negatives need no case of their own: -2.5 has floor -3
  // and frac 0.5, and as -3 is odd it rounds up to -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  // The upper bound is exclusive because 2^63 itself does not fit a long long, and casting it
  // would be undefined. The negated test also catches NaN.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw std::out_of_range("数字太大，不能作为整数");
  return static_cast<long long>(r);
}

std::int16_t ToInt16(double x) {
  if (std::isnan(x)) throw std::out_of_range("不是数字");
  // A coarse bound that keeps RoundEven well within its own range, so a huge value gets the 16-bit
  // message.
  if (x < -40000 || x > 40000) throw std::out_of_range("数字超出 16 位整数的范围");
  // The exact limits apply after rounding: 32767.4 passes as 32767, 32767.5 rounds to 32768 and
  // throws, and -32768.5 rounds to -32768 and passes.
  long long r = RoundEven(x);
  if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
    throw std::out_of_range("数字超出 16 位整数的范围");
  return static_cast<std::int16_t>(r);
}

}  // namespace kv
