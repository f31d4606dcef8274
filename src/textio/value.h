// Values and number forms shared by every reader, writer and window.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv {

// Thrown where a text that is not a number takes part in arithmetic.
class TypeMismatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field read or a calculation yields: empty, a number (double or single
// precision, which decides its general form) or a text. Texts are UTF-8.
class Value {
 public:
  enum class Kind { Empty, Double, Single, Text };

  Value() = default;  // empty
  Value(double d) : kind_(Kind::Double), num_(d) {}
  Value(int i) : kind_(Kind::Double), num_(i) {}
  Value(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
  Value(const char* s) : kind_(Kind::Text), text_(s) {}
  static Value single(float f);
  // The same as = Value(d), without building a value.
  void setNumber(double d) {
    // Most values set are numbers already: their kind is not stored again.
    if (kind_ != Kind::Double) {
      if (kind_ == Kind::Text) text_.clear();  // other kinds hold no text
      kind_ = Kind::Double;
    }
    num_ = d;
  }
  // The same as = Value(std::string(t)), keeping the text's storage.
  void setText(std::string_view t) {
    kind_ = Kind::Text;
    num_ = 0;
    text_.assign(t);
  }
  static Value empty() { return {}; }

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::Empty; }
  bool isNumber() const { return kind_ == Kind::Double || kind_ == Kind::Single; }
  bool isSingle() const { return kind_ == Kind::Single; }
  bool isText() const { return kind_ == Kind::Text; }
  // True for a number, and for a text that holds a valid number.
  bool isNumeric() const;

  // The value in arithmetic: empty is 0, a numeric text its number; any other
  // text throws TypeMismatch.
  double num() const { return isNumber() ? num_ : kind_ == Kind::Empty ? 0 : textNum(); }
  // The value as text: empty is "", a number its plain text (0.5), a text itself.
  std::string str() const;
  // The raw text of a text value ("" for others).
  const std::string& text() const { return text_; }

  bool operator==(const Value&) const = default;

 private:
  double textNum() const;  // num() of a text

  Kind kind_ = Kind::Empty;
  double num_ = 0;  // a single is stored widened, exactly
  std::string text_;
};

// General number form: shortest text that gives the value back with at most 15
// (double) or 7 (single) significant digits; no leading zero (.5, -.5);
// exponent form (1E+15, 1.5E-05) far outside the usual magnitudes.
std::string generalForm(double d);
std::string generalForm(float f);
std::string generalForm(const Value& v);  // numbers only; others as str()
// True when Val of generalForm(d) is known to give d back to the bit (false
// means not known, not that it does not).
bool generalFormReadsBack(double d);

// Plain text: general form with a zero before the point (0.5, -0.5); texts as
// they are; empty gives "".
std::string plainText(const Value& v);
std::string plainText(double d);

// Printed number form: sign position, general form without its "-", one
// trailing space (" .5 ", "-2.5 ").
std::string printedForm(const Value& v);
std::string printedForm(double d);
// The same without the trailing space (" .5", "-2.5").
std::string signedForm(const Value& v);
std::string signedForm(double d);

// Format(value, pattern) for patterns of '#', '0' and one '.'. Rounds the
// value's decimal digits at its general-form precision half away from zero.
// A numeric text is formatted as its number, other text comes back unchanged;
// an empty value formats as 0.
std::string Format(const Value& v, std::string_view pattern);
std::string Format(double d, std::string_view pattern);
std::string Format(float f, std::string_view pattern);

// Number reading: skips spaces and tabs anywhere, sign, digits, one point,
// digits, optional exponent (E or D); stops at the first other character.
double Val(std::string_view text);
namespace detail {
// Val's general path, which decides every text the quick one leaves; callable
// so that the two can be checked against each other.
double valGeneral(std::string_view text);
// The powers of ten a double holds exactly, as far as the number forms need
// them: a whole number below 2^53 times or divided by one of them is one
// correctly rounded operation.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                               1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                               1e14, 1e15, 1e16, 1e17, 1e18};
// Val's quick path at the front of [p, end): [blanks][sign]digits[.digits]
// and the blanks after them, with few enough digits to be exact. Gives the
// number and the first byte it did not take (and whether blanks came before
// it), or nullptr when the general path must decide (an exponent, too many
// digits). Val of the text is this number when nothing is left, or when no
// blanks come before what is left. Inline: the hole readers call it for
// every field. Unbounded, for a line: a byte that ends any number (its line
// end) stands at end, so no byte is tested against end.
template <bool Bounded = true>
inline const char* quickNumber(const char* p, const char* end, double* out, bool* blanksAfter) {
  auto more = [&] { return !Bounded || p != end; };
  auto blank = [&] { return more() && (*p == ' ' || *p == '\t'); };
  auto digit = [&] { return more() && static_cast<unsigned char>(*p - '0') < 10; };
  while (blank()) ++p;
  bool negative = false;
  if (more() && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t m = 0;
  const char* const first = p;
  for (; digit(); ++p) m = m * 10 + static_cast<unsigned char>(*p - '0');
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t scale = 0;
  if (more() && *p == '.') {
    const char* const point = p++;
    for (; digit(); ++p) m = m * 10 + static_cast<unsigned char>(*p - '0');
    scale = p - point - 1;
    digits += scale;
  }
  // Too many digits (leading zeros counted) or an exponent: the general path.
  if (digits > 18) return nullptr;
  if (more() && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) return nullptr;
  const char* const numberEnd = p;
  while (blank()) ++p;
  *blanksAfter = p != numberEnd;
  if (m == 0) {
    *out = 0;
    return p;
  }
  if (m > (std::uint64_t{1} << 53)) return nullptr;
  double d = static_cast<double>(m);
  if (scale > 0) d /= kExactPowersOfTen[scale];
  *out = negative ? -d : d;
  return p;
}
}  // namespace detail
// True when the whole text (spaces around allowed) is a valid number.
bool isNumericText(std::string_view text, double* out = nullptr);

std::string Trim(std::string_view s);  // spaces only
// Trim without a copy: a view into s.
std::string_view TrimView(std::string_view s);
// False for a text with a double quote: a quoted field (RecordWriter::write)
// is read up to the next double quote, so such a text does not read back.
bool readsBackQuoted(const Value& v);
// A field's text as a message quotes it: at most maxChars characters (UTF-8),
// "…" in place of the rest, so a huge field never becomes a huge message.
std::string clipForMessage(std::string_view utf8, std::size_t maxChars = 40);
std::string UCase(std::string_view s);  // a to z only
inline char UCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// UCase(a) == UCase(b), without building either.
inline bool sameUCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UCase(a[i]) != UCase(b[i])) return false;
  return true;
}
inline double Int(double x) {  // floor
  return std::floor(x);
}
namespace detail {
// RoundEven's general path, for every value that is not a whole number.
long long roundEvenGeneral(double x);
}  // namespace detail
// Implicit whole number: nearest, halves to even (2.5 -> 2, 3.5 -> 4).
// Throws std::out_of_range for NaN and beyond the range of long long.
inline long long RoundEven(double x) {
  // Tenths and counts are whole already.
  if (x >= -9.0e18 && x <= 9.0e18) {
    const auto whole = static_cast<long long>(x);
    if (static_cast<double>(whole) == x) return whole;
  }
  return detail::roundEvenGeneral(x);
}
// A 16-bit signed whole number by implicit conversion; throws std::out_of_range.
std::int16_t ToInt16(double x);

}  // namespace kv
