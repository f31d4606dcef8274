/*
 * Checks how numbers and text turn into each other: doubles and singles written in several text
 * forms or through a pattern, text read back as numbers, and the Value type that holds either. The
 * tests mostly walk a table of inputs and expected results, and often send one number both
 * directly and wrapped in a Value, so that the two entry points stay in step. Where a function has
 * a quick path, it is compared with a slower reference over tricky and seeded random inputs.
 * Comparisons go down to the bit where the sign of a zero matters. No test shares state with
 * another.
 */
#include "textio/value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// One double with its expected result from generalForm, plainText and printedForm. The signedForm
// result needs no field, as the test derives it from printed.
struct FormCase {
  double d;
  const char* general;
  const char* plain;
  const char* printed;
};

TEST(TextioGeneralForm, DoubleForms) {
  // The rows sit on the edges of the 15-digit rule. 123456789012345 has 15 digits and stays plain,
  // while 1e15 needs 16 and takes an exponent; 0.0001 stays plain, while 0.000015 does not. 0.1 +
  // 0.2 loses its binary tail and gives .3. Both zeros print without a minus.
  const FormCase cases[] = {
      {0, "0", "0", " 0 "},
      {-0.0, "0", "0", " 0 "},
      {5, "5", "5", " 5 "},
      {0.5, ".5", "0.5", " .5 "},
      {-0.5, "-.5", "-0.5", "-.5 "},
      {-2.5, "-2.5", "-2.5", "-2.5 "},
      {12.25, "12.25", "12.25", " 12.25 "},
      {1.95, "1.95", "1.95", " 1.95 "},
      {0.1 + 0.2, ".3", "0.3", " .3 "},
      {1.0 / 3, ".333333333333333", "0.333333333333333", " .333333333333333 "},
      {2.0 / 3, ".666666666666667", "0.666666666666667", " .666666666666667 "},
      {123456789012345.0, "123456789012345", "123456789012345", " 123456789012345 "},
      {1e15, "1E+15", "1E+15", " 1E+15 "},
      {-1.5e15, "-1.5E+15", "-1.5E+15", "-1.5E+15 "},
      {1e100, "1E+100", "1E+100", " 1E+100 "},
      {0.0001, ".0001", "0.0001", " .0001 "},
      {0.000015, "1.5E-05", "1.5E-05", " 1.5E-05 "},
      {-0.00001, "-1E-05", "-1E-05", "-1E-05 "},
      {100, "100", "100", " 100 "},
      {1234567.5, "1234567.5", "1234567.5", " 1234567.5 "},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.general);
    EXPECT_EQ(generalForm(c.d), c.general);
    EXPECT_EQ(plainText(c.d), c.plain);
    EXPECT_EQ(plainText(Value(c.d)), c.plain);
    EXPECT_EQ(printedForm(c.d), c.printed);
    // signedForm is printedForm without the closing blank, so " 5 " becomes " 5"; the leading
    // blank that stands in for a plus sign stays.
    std::string signedText = c.printed;
    signedText.pop_back();
    EXPECT_EQ(signedForm(c.d), signedText);
  }
}

// The whole numbers and short decimals written from their digits give the
// text the 15-digit conversion gives, for every double near them.
TEST(TextioGeneralForm, ShortDecimalsAsTheDigitConversion) {
  // Builds the reference text: the library's conversion at 15 significant digits, then a capital E
  // and no zero before the point, so 0.5 becomes ".5" and -0.5 becomes "-.5".
  auto converted = [](double d) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    for (char& c : s)
      if (c == 'e') c = 'E';
    if (s.starts_with("0."))
      s.erase(0, 1);
    else if (s.starts_with("-0."))
      s.erase(1, 1);
    return s;
  };
  std::vector<double> numbers = {0.1,  0.3,  1.05, 14,    1e-4,  5e-5,  0.00015, 999999999999999,
                                 1e15, 1e14, 0.5,  2.675, -0.05, -14.5, 123.4567};
  // The fixed seed makes a failure come back on the next run.
  std::mt19937_64 random(11);
  for (int n = 0; n < 200000; ++n) {
    // The modulus is a power of two from 1 to 2^53, so short numbers turn up as well as long ones,
    // and each result converts to double exactly.
    const std::uint64_t digits = random() % (std::uint64_t{1} << (random() % 54));
    // Dividing by 1 up to 1000000 places the decimal point: 12345 over 100 gives 123.45.
    const double d = static_cast<double>(digits) / std::pow(10.0, static_cast<int>(random() % 7));
    numbers.push_back(random() % 2 ? -d : d);
    // The next double upward usually has the same 15 digits but is no longer the short decimal
    // itself, which is where a shortcut could go wrong.
    numbers.push_back(std::nextafter(d, 1e300));
    // Random bit patterns reach the whole exponent range, very small and very large values
    // included; infinities and NaNs are left out.
    const double bits = std::bit_cast<double>(random());
    if (std::isfinite(bits)) numbers.push_back(bits);
  }
  for (const double d : numbers) {
    // Zeros are skipped because the reference writes -0.0 as "-0", while generalForm gives "0".
    if (d == 0) continue;
    ASSERT_EQ(generalForm(d), converted(d)) << std::hexfloat << d;
  }
}

// A number said to read back from its general form does so to the bit; the
// usual readings and depths are among them.
TEST(TextioGeneralForm, FormsThatReadBack) {
  for (const double d : {14.0, 1.05, 0.5, -14.5, 123.4567, 0.0, 999999999999999.0})
    EXPECT_TRUE(generalFormReadsBack(d)) << d;
  // A no does not prove that the text would read back differently. -0.0 loses its sign and 0.1 +
  // 0.2 comes back as 0.3, but 1e15 and 0.00001 are refused although they are short; their general
  // form has an exponent.
  for (const double d : {-0.0, 0.1 + 0.2, 1e15, 0.00001, std::nan(""), HUGE_VAL})
    EXPECT_FALSE(generalFormReadsBack(d)) << d;
  std::mt19937_64 random(12);
  int known = 0;
  for (int n = 0; n < 200000; ++n) {
    const std::uint64_t digits = random() % 100000000;
    const double tenths =
        static_cast<double>(digits) / std::pow(10.0, static_cast<int>(random() % 6));
    for (const double d :
         {tenths, -tenths, std::nextafter(tenths, 1e300), std::bit_cast<double>(random())}) {
      // Only a yes is a promise, so numbers answered with no are passed over.
      if (!generalFormReadsBack(d)) continue;
      ++known;
      // Comparing bits also tells -0.0 from 0.0, which == would treat as equal.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(Val(generalForm(d))), std::bit_cast<std::uint64_t>(d))
          << std::hexfloat << d;
    }
  }
  // Guards against a function that refuses nearly everything and so passes the loop unchecked. The
  // loop tries 800000 numbers, half of them short decimals or their negatives.
  EXPECT_GT(known, 250000);
}

// Setting a number or a text in place gives the value that assigning it would.
TEST(TextioValueKinds, SetNumberAsAssignment) {
  // The starting values cover empty, double, single, short text and long text, so that setting in
  // place is tried over each kind of earlier content.
  const Value from[] = {Value(), Value(7.5), Value::single(0.1f), Value("12.5"),
                        Value(std::string(100, 'x'))};
  for (const double d : {0.0, -0.0, 2.5, -1e300}) {
    for (const Value& v : from) {
      SCOPED_TRACE(v.str().substr(0, 10));
      Value set = v;
      set.setNumber(d);
      Value assigned = v;
      assigned = Value(d);
      EXPECT_EQ(set, assigned);
      EXPECT_EQ(set.kind(), Value::Kind::Double);
      // The equality above cannot see a lost minus on -0.0, so the sign is checked by itself.
      EXPECT_EQ(std::signbit(set.num()), std::signbit(d));
      EXPECT_EQ(set.str(), assigned.str());
    }
  }
  // Text that looks like a number, such as "7.5", must still end up as Text and not be converted.
  for (const std::string& t : {std::string(), std::string("7.5"), std::string(100, 'y')}) {
    for (const Value& v : from) {
      SCOPED_TRACE(v.str().substr(0, 10));
      Value set = v;
      set.setText(t);
      EXPECT_EQ(set, Value(t));
      EXPECT_EQ(set.kind(), Value::Kind::Text);
    }
  }
}

// Singles follow the same layout as doubles but with seven digits: 1234567 fits, while 12345678 is
// rounded to 1.234568E+07. A single must therefore keep its kind inside a Value, since widening it
// to double brings out digits beyond the seventh.
TEST(TextioGeneralForm, SingleUsesSevenDigits) {
  const struct {
    float f;
    const char* general;
  } cases[] = {
      {0.1f, ".1"},
      {2.705f, "2.705"},
      {1.0f / 3, ".3333333"},
      {19.95f, "19.95"},
      {-0.25f, "-.25"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {1e-5f, "1E-05"},
      {9999999.0f, "9999999"},
      {1e7f, "1E+07"},
      {1e-4f, ".0001"},
      {-1.5e-5f, "-1.5E-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.general);
    EXPECT_EQ(generalForm(c.f), c.general);
    EXPECT_EQ(generalForm(Value::single(c.f)), c.general);
  }
  // The same number widened to double shows its binary expansion.
  EXPECT_EQ(generalForm(static_cast<double>(0.1f)), ".100000001490116");
  EXPECT_EQ(plainText(Value::single(0.1f)), "0.1");
  EXPECT_EQ(printedForm(Value::single(-0.1f)), "-.1 ");
  EXPECT_EQ(printedForm(Value::single(19.95f)), " 19.95 ");
  EXPECT_EQ(signedForm(Value::single(19.95f)), " 19.95");
  EXPECT_EQ(signedForm(Value::single(-0.1f)), "-.1");
}

// An empty Value counts as 0 in arithmetic yet is not numeric, whereas an empty text throws.
// Equality respects the kind, so the text "5" differs from the number 5.
TEST(TextioValueKinds, ArithmeticAndText) {
  EXPECT_TRUE(Value().isEmpty());
  EXPECT_EQ(Value().num(), 0);
  EXPECT_EQ(Value().str(), "");
  EXPECT_FALSE(Value().isNumeric());
  EXPECT_EQ(Value(2.5).num(), 2.5);
  EXPECT_EQ(Value(0.5).str(), "0.5");
  EXPECT_EQ(Value(3).kind(), Value::Kind::Double);
  EXPECT_EQ(Value::single(0.1f).kind(), Value::Kind::Single);
  EXPECT_EQ(Value::single(0.1f).num(), static_cast<double>(0.1f));
  EXPECT_EQ(Value(" 12.5 ").num(), 12.5);
  EXPECT_TRUE(Value("-3E2").isNumeric());
  EXPECT_EQ(Value("-3E2").num(), -300);
  EXPECT_EQ(Value("含水率").str(), "含水率");
  EXPECT_FALSE(Value("12m").isNumeric());
  EXPECT_THROW(Value("12m").num(), TypeMismatch);
  EXPECT_THROW(Value("").num(), TypeMismatch);
  EXPECT_NE(Value("5"), Value(5));
  EXPECT_EQ(Value(5), Value(5.0));
}

TEST(TextioFormat, Patterns) {
  // A # before the point drops a leading zero and a 0 forces it, so 0.5 gives ".5" under ##.0 and
  // "0.5" under 0.0. Ties go away from zero and are judged on the decimal digits: 2.675 is stored
  // slightly below the tie but still gives 2.68. A carry may add a place, as 9.95 to 10.0, and a
  // number wider than its pattern is written in full.
  const struct {
    double d;
    const char* pattern;
    const char* out;
  } cases[] = {
      {0.5, "##.0", ".5"},
      {12.346, "##0.00", "12.35"},
      {1234.56, "##0.0", "1234.6"},
      {7, "###0.000", "7.000"},
      {0, "####", ""},
      {0.4, "####", ""},
      {0.5, "####", "1"},
      {1234.5, "####", "1235"},
      {98765.4, "####", "98765"},
      {0.5, "0.0", "0.5"},
      {0.04, "0.0", "0.0"},
      {0.05, "0.0", "0.1"},
      {-0.05, "0.0", "-0.1"},
      {2.675, "0.00", "2.68"},
      {-2.675, "0.00", "-2.68"},
      {1.005, "#0.00", "1.01"},
      {0.125, "#0.00", "0.13"},
      {0.0005, "#0.000", "0.001"},
      {3.14159, "#0.000", "3.142"},
      {0.03, "#0.0", "0.0"},
      {9.95, "##.0", "10.0"},
      {0.04, "##.0", ".0"},
      {99.995, "##0.00", "100.00"},
      {9.995, "0.00", "10.00"},
      {-9.995, "0.00", "-10.00"},
      {0.995, "0.00", "1.00"},
      {0.0095, "##.0", ".0"},
      {0.095, "##.0", ".1"},
      {999.9995, "##0.000", "1000.000"},
      {4.35, "#0.0", "4.4"},
      {-1.15, "#0.0", "-1.2"},
      {0.1, "##0.000", "0.100"},
      {1.23456, "##0.0000", "1.2346"},
      {0.00005, "##0.0000", "0.0001"},
      {0.5, "###.00", ".50"},
      {12, "###.00", "12.00"},
      {5.5, "###0.00", "5.50"},
      {-12.5, "###0.00", "-12.50"},
      {-7, "###0.000", "-7.000"},
      {1e20, "0.0", "100000000000000000000.0"},
      {2.5, "0", "3"},
      {-2.5, "####", "-3"},
      // A negative value keeps its sign even where it rounds to zero.
      {-0.001, "0.00", "-0.00"},
      {-0.3, "####", "-"},
      {-0.5, "##.0", "-.5"},
      {-0.5, "###.00", "-.50"},
      {-0.0005, "#0.000", "-0.001"},
      {-1.23456, "##0.0000", "-1.2346"},
      {-1234.56, "##0.0", "-1234.6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.d));
    EXPECT_EQ(Format(c.d, c.pattern), c.out);
    EXPECT_EQ(Format(Value(c.d), c.pattern), c.out);
  }
}

TEST(TextioFormat, SingleRoundsItsSevenDigits) {
  // 2.705f is 2.70499992..., but the user sees 2.705.
  EXPECT_EQ(Format(2.705f, "0.00"), "2.71");
  EXPECT_EQ(Format(Value::single(2.705f), "0.00"), "2.71");
  // Widened to double, the digits beyond the seventh count, so the value lies below the tie and
  // rounds down.
  EXPECT_EQ(Format(static_cast<double>(2.705f), "0.00"), "2.70");
  EXPECT_EQ(Format(Value::single(0.125f), "#0.00"), "0.13");
  EXPECT_EQ(Format(Value::single(19.95f), "##0.0"), "20.0");
  // Ties of singles whose binary value lies just below the half.
  const struct {
    float f;
    const char* pattern;
    const char* out;
  } ties[] = {
      {9.995f, "0.00", "10.00"},     {-9.995f, "0.00", "-10.00"}, {1.15f, "##.0", "1.2"},
      {4.35f, "#0.0", "4.4"},        {0.45f, "##.0", ".5"},       {2.675f, "###0.00", "2.68"},
      {1.0005f, "##0.000", "1.001"}, {-0.35f, "0.0", "-0.4"},
  };
  for (const auto& c : ties) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.f));
    EXPECT_EQ(Format(c.f, c.pattern), c.out);
    EXPECT_EQ(Format(Value::single(c.f), c.pattern), c.out);
  }
}

// An empty Value is formatted as zero. Text that reads as a number is formatted like one, and
// other text comes back unchanged whatever the pattern.
TEST(TextioFormat, EmptyAndText) {
  const struct {
    const char* pattern;
    const char* out;
  } zeros[] = {{"0.00", "0.00"}, {"###.00", ".00"}, {"####", ""}, {"##0.000", "0.000"}};
  for (const auto& c : zeros) EXPECT_EQ(Format(Value(), c.pattern), c.out) << c.pattern;
  EXPECT_EQ(Format(Value(" 2.675"), "0.00"), "2.68");
  EXPECT_EQ(Format(Value("abc"), "0.00"), "abc");
  EXPECT_EQ(Format(Value(""), "0.00"), "");
}

// Val skips blanks and tabs even between digits, reads as far as the text makes sense and gives 0
// when nothing does. D works like E, and an exponent without digits is dropped, so "7E+" is 7. A
// comma ends the number.
TEST(TextioVal, Reading) {
  const struct {
    const char* text;
    double out;
  } cases[] = {
      {" 12.5 m", 12.5}, {"1 2", 12},       {"", 0},
      {"abc", 0},        {"-", 0},          {".", 0},
      {"-.5", -0.5},     {"+3", 3},         {"\t- 4 . 2 5", -4.25},
      {"1.5E3", 1500},   {"1.5e-2", 0.015}, {"2D2", 200},
      {"2d+1", 20},      {"7E", 7},         {"7E+", 7},
      {"12.5.3", 12.5},  {"1,5", 1},        {"0012", 12},
      {"3 E 2", 300},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.out) << '"' << c.text << '"';
  // Out-of-range exponents do not throw: too large gives infinity, too small gives 0.
  EXPECT_TRUE(std::isinf(Val("1E400")));
  EXPECT_EQ(Val("1E-400"), 0);
}

// Val's quick path gives what the general path gives, to the bit (the sign
// of a zero included), on the texts a data file holds and on tricky ones.
TEST(TextioVal, QuickPathAgreesWithGeneralPath) {
  // These two texts hold more digits than a 64-bit integer can, so a path that gathers digits in
  // one has to notice and give way.
  const std::string huge = "1" + std::string(400, '0');
  const std::string longFraction = "0." + std::string(30, '3') + "1";
  // 9007199254740993 is 2^53 + 1, which no double holds, so it must be rounded correctly. The two
  // tiny fractions lie on either side of 10^22, the largest power of ten that a double holds
  // exactly.
  const struct {
    std::string text;
    double out;
  } cases[] = {
      {"", 0},
      {" ", 0},
      {"12.5", 12.5},
      {"  12.5  ", 12.5},
      {"\t-3.25\t", -3.25},
      {"-0", 0},
      {" -0.0 ", 0},
      {"+7", 7},
      {"- 7", -7},
      {"1 2", 12},
      {"1.5.2", 1.5},
      {"1.5 .2", 1.5},
      {"&H10", 0},
      {"&H", 0},
      {"12m", 12},
      {"1.5E3", 1500},
      {" 1.5E3 ", 1500},
      {"1.5 E3", 1500},
      {"2D-2", 0.02},
      {"7E", 7},
      {"0.1", 0.1},
      {"123456789012345678", 123456789012345678.0},
      {"9007199254740993", 9007199254740993.0},
      {".0000000000000000000001", 1e-22},
      {".00000000000000000000001", 1e-23},
      {huge, std::numeric_limits<double>::infinity()},
      {longFraction, 1.0 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    const double quick = Val(c.text);
    // The table cannot tell the two zeros apart, because EXPECT_EQ takes -0.0 and 0 as equal; this
    // comparison of bits can.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick),
              std::bit_cast<std::uint64_t>(detail::valGeneral(c.text)));
    if (c.text == longFraction)
      EXPECT_NEAR(quick, c.out, 1e-15);
    else
      EXPECT_EQ(quick, c.out);
  }
  // Readings as the data files hold them, with blanks at either end.
  std::mt19937 rng(7);
  // The standard does not fix how these distributions draw, so the texts may differ between
  // standard libraries despite the seed.
  std::uniform_int_distribution<int> digits(0, 9), count(0, 9), blanks(0, 2), pick(0, 3);
  for (int k = 0; k < 20000; ++k) {
    std::string t(static_cast<std::size_t>(blanks(rng)), pick(rng) == 0 ? '\t' : ' ');
    if (pick(rng) == 0) t += pick(rng) < 2 ? '-' : '+';
    // Either run of digits may be empty, so bare signs, lone points and empty texts occur too.
    // Without a point the two runs join into a whole number of up to 18 digits, more than a double
    // holds exactly.
    for (int d = count(rng); d > 0; --d) t += static_cast<char>('0' + digits(rng));
    if (pick(rng) != 0) t += '.';
    for (int d = count(rng); d > 0; --d) t += static_cast<char>('0' + digits(rng));
    t.append(static_cast<std::size_t>(blanks(rng)), ' ');
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Val(t)),
              std::bit_cast<std::uint64_t>(detail::valGeneral(t)))
        << '"' << t << '"';
  }
}

// Stricter than Val: blanks are allowed at the ends only, and nothing may follow the number. Val
// reads "12m" and "1 2" as 12, but both are refused here.
TEST(TextioIsNumericText, WholeTextMustBeANumber) {
  const struct {
    const char* text;
    bool numeric;
    double value;
  } cases[] = {
      {"3.5", true, 3.5},  {" -3.5 ", true, -3.5}, {"+.5", true, 0.5},  {"5.", true, 5},
      {"1E3", true, 1000}, {"1e-3", true, 0.001},  {"JT12", false, 0},  {"", false, 0},
      {" ", false, 0},     {".", false, 0},        {"1E", false, 0},    {"1 2", false, 0},
      {"12m", false, 0},   {"-", false, 0},        {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    // -99 is no expected value in the table, so it shows whether a refused text left the output
    // alone.
    double d = -99;
    EXPECT_EQ(isNumericText(c.text, &d), c.numeric) << '"' << c.text << '"';
    if (c.numeric) {
      EXPECT_EQ(d, c.value) << c.text;
    } else {
      EXPECT_EQ(d, -99) << "left untouched: " << c.text;
    }
  }
}

// Trim takes off blanks but keeps tabs, unlike Val, which skips both. Int rounds towards minus
// infinity, so -2.5 gives -3 and not -2.
TEST(TextioTextHelpers, TrimUCaseInt) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimView(" 1.5 "), "1.5");
  EXPECT_EQ(TrimView(""), "");
  EXPECT_EQ(UCase("abz.dat 取样ä"), "ABZ.DAT 取样ä");
  EXPECT_TRUE(sameUCase("jt5 取样ä", "JT5 取样ä"));
  EXPECT_FALSE(sameUCase("jt5", "JT50"));
  EXPECT_FALSE(sameUCase("ä", "Ä"));  // a to z only, as UCase
  // [ and { differ by the same bit as a capital and its small letter, so a comparison that merely
  // masks that bit would wrongly match them.
  EXPECT_FALSE(sameUCase("a[", "A{"));
  EXPECT_EQ(Int(-2.5), -3);
  EXPECT_EQ(Int(2.9), 2);
  EXPECT_EQ(Int(-3), -3);
}

// Messages quote at most 40 characters of a field, whole characters only.
TEST(TextioTextHelpers, ClipForMessage) {
  const std::string forty(40, 'x');
  // Each of these characters takes three bytes in UTF-8, so the cut after 40 characters falls at
  // byte 120. Counting bytes would clip far too early and could split a character.
  std::string chinese;
  for (int i = 0; i < 41; ++i) chinese += "数";
  const struct {
    std::string text, clipped;
  } cases[] = {{"", ""},
               {"abc", "abc"},
               {forty, forty},
               {forty + "y", forty + "…"},
               {std::string(1 << 20, 'z'), std::string(40, 'z') + "…"},
               {chinese, chinese.substr(0, 40 * 3) + "…"}};
  for (const auto& c : cases) EXPECT_EQ(clipForMessage(c.text), c.clipped) << c.text.size();
  // The limit counts the quoted characters only; the ellipsis comes on top of it.
  EXPECT_EQ(clipForMessage("abcdef", 3), "abc…");
}

TEST(TextioWholeNumbers, RoundHalfToEven) {
  // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Format differs here: it turns
  // 2.5 into 3.
  const struct {
    double x;
    long long out;
  } cases[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4}, {0.5, 0},  {1.5, 2},
               {2.4999, 2}, {2.5001, 3}, {-0.5, 0},  {7, 7},     {-0.6, -1}};
  for (const auto& c : cases) EXPECT_EQ(RoundEven(c.x), c.out) << c.x;
  // This is 2^52 - 0.5, the largest double that still has a half; the tie goes up to the even
  // 2^52.
  EXPECT_EQ(RoundEven(4503599627370495.5), 4503599627370496);
  EXPECT_THROW(RoundEven(1e19), std::out_of_range);
  EXPECT_THROW(RoundEven(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
  // The range applies to the rounded number. 32767.4 becomes 32767 and fits, -32768.5 goes to the
  // even -32768 and fits, but 32767.5 goes to 32768 and throws.
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(ToInt16(-32768.5), -32768);
  EXPECT_EQ(ToInt16(32766.5), 32766);
  EXPECT_THROW(ToInt16(32767.5), std::out_of_range);
  EXPECT_THROW(ToInt16(-32769), std::out_of_range);
  EXPECT_THROW(ToInt16(1e300), std::out_of_range);
  EXPECT_THROW(ToInt16(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
}

// A window's message quotes these causes, so they are Chinese too.
// Whole numbers take a quick way; it gives what the general one does.
TEST(TextioWholeNumbers, QuickRoundEvenAgreesWithGeneral) {
  // 0.49999999999999994 is the largest double below one half; adding 0.5 to it gives exactly 1, so
  // rounding by adding a half would fail. 4503599627370497 is 2^52 + 1, where a half can no longer
  // be added exactly. The values of 9.0e18 come close to the limit of a 64-bit integer.
  for (const double x : {0.0, -0.0, 1.0, -1.0, 140.0, -7.0, 2.5, -2.5, 0.49999999999999994, 1e15,
                         -9.0e18, 9.0e18, 4503599627370497.0})
    EXPECT_EQ(RoundEven(x), detail::roundEvenGeneral(x)) << x;
}

TEST(TextioValueKinds, FailuresSayWhyInChinese) {
  // Returns the message of whatever std::exception the action throws. An action that throws
  // nothing gives "no exception", so the comparison fails with a readable text.
  auto cause = [](auto&& act) -> std::string {
    try {
      act();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(cause([] { (void)Value("12m").num(); }), "“12m”不是数字");
  // The quoted text is cut to 40 characters and an ellipsis, as clipForMessage does, so a long
  // field cannot flood the message.
  EXPECT_EQ(cause([] { (void)Value(std::string(100, 'x')).num(); }),
            "“" + std::string(40, 'x') + "…”不是数字");
  EXPECT_EQ(cause([] { (void)RoundEven(1e19); }), "数字太大，不能作为整数");
  // 1e300 is too large for RoundEven as well, but ToInt16 must report its own 16-bit range and not
  // the general message about whole numbers.
  EXPECT_EQ(cause([] { (void)ToInt16(1e300); }), "数字超出 16 位整数的范围");
  EXPECT_EQ(cause([] { (void)ToInt16(32767.5); }), "数字超出 16 位整数的范围");
}

}  // namespace
}  // namespace kv
