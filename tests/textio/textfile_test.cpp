#include "textio/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "support/deadline.h"
#include "textio/append_seam.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class TextioTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/textio_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string file(const std::string& name, const std::string& bytes) const {
    std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string bytesOf(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

// GBK bytes of the Chinese texts used below.
const std::string kHanShuiLv = "\xba\xac\xcb\xae\xc2\xca";             // 含水率
const std::string kQuYangWeiZhi = "\xc8\xa1\xd1\xf9\xce\xbb\xd6\xc3";  // 取样位置

TEST(TextioGbk, ChineseBothWays) {
  EXPECT_EQ(utf8ToGbk("含水率"), kHanShuiLv);
  EXPECT_EQ(gbkToUtf8(kHanShuiLv), "含水率");
  EXPECT_EQ(gbkToUtf8(kQuYangWeiZhi + ",12"), "取样位置,12");
  EXPECT_EQ(utf8ToGbk("取样位置"), kQuYangWeiZhi);
  // Code page 936 has the euro sign as a single byte.
  EXPECT_EQ(utf8ToGbk("€"), "\x80");
  EXPECT_EQ(gbkToUtf8("\x80"), "€");
}

TEST(TextioGbk, InvalidBytesKeptAsPrivateUseCodePoints) {
  const struct {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"\xff", "\xef\x9f\xbf"},  // U+F7FF
      {"\x81\x30",
       "\xef\x9e\x81"
       "0"},                                     // lead without a trail: U+F781 then '0'
      {"a\xd6", "a\xef\x9f\x96"},                // lead at the end of the text
      {"\xaa\xa1", "\xef\x9e\xaa\xef\x9e\xa1"},  // user-defined area, not a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
  }
  // Not in the code page at all: written as '?'.
  EXPECT_EQ(utf8ToGbk("a😀b"), "a?b");
}

TEST(TextioGbk, EveryByteAndPairComesBackUnchanged) {
  std::string all;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      std::string pair{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(utf8ToGbk(gbkToUtf8(pair)), pair) << a << ' ' << b;
      all += pair;
    }
  // Odd offsets pair every trail with every following lead.
  EXPECT_EQ(utf8ToGbk(gbkToUtf8(all.substr(1))), all.substr(1));
}

TEST_F(TextioTextFiles, ValueFieldsQuotesAndSpaces) {
  std::string p = file("a.dat", "JT12, 3.5 ,\"A,B\" , x\r\n");
  TextReader r(p);
  Value v1 = r.readValue();
  Value v2 = r.readValue();
  Value v3 = r.readValue();
  Value v4 = r.readValue();
  EXPECT_EQ(v1, Value("JT12"));
  EXPECT_EQ(v2, Value(3.5));
  EXPECT_EQ(v3, Value("A,B"));
  EXPECT_EQ(v4, Value("x"));
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, EmptyLineGivesOneEmptyValue) {
  TextReader r(file("a.dat", "\r\n7\r\n"));
  EXPECT_EQ(r.line(), 1);
  EXPECT_TRUE(r.readValue().isEmpty());
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.readValue(), Value(7));
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, FieldKindsAndTargets) {
  // Quoted fields are texts, also when they hold digits; a field ends at a
  // line end as at a comma, and the reads run on across lines.
  TextReader r(
      file("a.dat", "\"12\",,\"\",1E3\r\n\"ab\"cd,e , " + utf8ToGbk("中文") + " \r\nlast"));
  EXPECT_EQ(r.readValue(), Value("12"));
  EXPECT_EQ(r.readValue(), Value());
  EXPECT_EQ(r.readValue(), Value(""));
  EXPECT_EQ(r.readValue(), Value(1000));
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.readValue(), Value("ab"));
  EXPECT_EQ(r.readValue(), Value("e"));
  EXPECT_EQ(r.readValue(), Value("中文"));
  EXPECT_EQ(r.readValue(), Value("last"));
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, QuotedTextRunsToTheNextQuote) {
  TextReader r(file("a.dat", "\"a\r\nb\rc\",2\r\n\"open"));
  EXPECT_EQ(r.readValue(), Value("a\r\nb\rc"));
  EXPECT_EQ(r.line(), 3);
  EXPECT_EQ(r.readValue(), Value(2));
  EXPECT_EQ(r.line(), 4);
  EXPECT_EQ(r.readValue(), Value("open"));
  EXPECT_TRUE(r.eof());
}

// The file is read piece by piece: a line end split between two pieces, a
// line and a quoted text longer than any piece, and a long run of empty lines
// at the end read as they do from a short file.
TEST_F(TextioTextFiles, LargeFileReadsAsAShortOne) {
  std::string bytes = std::string(65535, 'a') + "\r\n";  // CR and LF on both sides of 64 KiB
  const std::string longLine(300000, 'b');
  bytes += longLine + "\r\n";
  bytes += "\"" + std::string(200000, 'q') + "\r\nq\"," + kHanShuiLv + "\r\n";
  std::string numbers;
  int numberLines = 0;
  for (int i = 0; i < 40000; ++i) {
    numbers += std::to_string(i) + (i % 7 == 6 ? "\r\n" : ",");
    numberLines += i % 7 == 6;
  }
  bytes += numbers + "\r\n";
  bytes += std::string(200000, '\n');
  TextReader r(file("big.dat", bytes));
  EXPECT_EQ(r.readLine(), std::string(65535, 'a'));
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.readLine(), longLine);
  EXPECT_EQ(r.readValue(), Value(std::string(200000, 'q') + "\r\nq"));
  EXPECT_EQ(r.readValue(), Value("含水率"));
  EXPECT_EQ(r.line(), 5);
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(r.readValue(), Value(i)) << i;
  EXPECT_EQ(r.line(), 5 + numberLines);
  EXPECT_TRUE(r.onlyLineEndsLeft());
  EXPECT_FALSE(r.eof());
  EXPECT_EQ(r.readLine(), "");
}

// A reader opened where another stood (its position and line) reads on as
// that one did: the same lines and fields, the same line numbers, across
// the buffer's refills, every kind of line end and Chinese text.
TEST_F(TextioTextFiles, AReaderOpenedWhereAnotherStoodReadsOnAsItDid) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) {
    bytes += std::to_string(i) + "," + (i % 5 == 0 ? kHanShuiLv : "x") +
             (i % 3 == 0   ? "\r\n"
              : i % 3 == 1 ? "\r"
                           : "\n");
    if (i % 500 == 0) bytes += std::string(70000, 'w') + "\r\n\r\n";
  }
  const std::string p = file("on.dat", bytes);
  // Even steps read a field, odd ones the rest of the line.
  auto step = [](TextReader& r, int k) {
    return k % 2 ? std::string(r.readLine()) : r.readValue().str();
  };
  struct Place {
    std::uint64_t position;
    int line;
  };
  std::vector<Place> places;
  std::vector<std::string> got;
  TextReader r(p);
  for (int k = 0; !r.eof(); ++k) {
    places.push_back({r.position(), r.line()});
    got.push_back(step(r, k));
  }
  ASSERT_GT(got.size(), 6000u);
  for (std::size_t from = 0; from < places.size(); from += 97) {
    SCOPED_TRACE(from);
    TextReader again(p, places[from].position, places[from].line);
    for (std::size_t k = from; k < std::min(places.size(), from + 400); ++k) {
      ASSERT_EQ(again.line(), places[k].line);
      ASSERT_EQ(again.position(), places[k].position);
      ASSERT_EQ(step(again, static_cast<int>(k)), got[k]);
    }
  }
}

// A line or quoted field past 1 MB is a read error at its line, whatever
// reads it, and memory stays flat: the reader never holds such a line whole.
TEST_F(TextioTextFiles, OverlongLinesAndFieldsStopTheReading) {
  const std::string digits(1024 * 1024 + 100, '7');
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(TextReader&)> read;
  };
  const Case cases[] = {
      {"a line", "x\r\n" + digits + "\r\n", [](TextReader& r) { r.readLine(); }},
      {"a field", "x\r\n" + digits + ",1\r\n", [](TextReader& r) { r.readValue(); }},
      {"a quoted field over lines",
       "x\r\n\"" + std::string(600000, 'q') + "\r\n" + std::string(600000, 'q') + "\"\r\n",
       [](TextReader& r) { r.readValue(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader r(file("long.dat", c.bytes));
    r.readLine();
    try {
      c.read(r);
      FAIL() << "read on";
    } catch (const ReadError& e) {
      EXPECT_EQ(std::string(e.what()),
                path("long.dat") +
                    "，第2行：一行（或一个带引号的字段）超过 1 MB，不是本程序的数据，读取到此为止");
    }
    // Reading stays stopped there.
    EXPECT_THROW(c.read(r), ReadError);
  }
  // 1 MB itself is still read.
  TextReader fits(file("fits.dat", std::string(1024 * 1024, '7') + "\r\nend\r\n"));
  EXPECT_EQ(fits.readLine().size(), 1024u * 1024u);
  EXPECT_EQ(fits.readLine(), "end");

  // A 100 MB line: the peak of a child that reads it grows by the reader's
  // buffer alone.
  {
    std::ofstream out(path("huge.dat"), std::ios::binary);
    out << "x\r\n";
    const std::string mb(1024 * 1024, '1');
    for (int i = 0; i < 100; ++i) out << mb;
    out << "\r\n";
  }
  const auto peakKiB = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1L;
  };
  const int grew = test::exitCodeWithin(std::chrono::seconds(20), [&] {
    const long before = peakKiB();
    try {
      TextReader r(path("huge.dat"));
      r.readLine();
      r.readLine();
      return 100;
    } catch (const ReadError&) {
    }
    return static_cast<int>((peakKiB() - before) / 1024);  // MiB
  });
  EXPECT_GE(grew, 0);
  // The buffer is 1 MiB; a sanitizer's bookkeeping adds a few more.
  EXPECT_LE(grew, 16) << "MiB more at the peak";
}

// The end-of-file test after the last field: the line end that closes it is
// consumed with it, however it is spelled.
TEST_F(TextioTextFiles, EndOfFileAfterTheLastField) {
  const struct {
    const char* bytes;
    bool eofAfterOne;
  } cases[] = {
      {"7\r\n", true}, {"7   \r\n", true}, {"\"7\" x \r\n", true}, {"7\r", true},     {"7\n", true},
      {"7", true},     {"7,\r\n", false},  {"7\r\n\r\n", false},   {"7\r\n ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextReader r(file("e.dat", c.bytes));
    EXPECT_EQ(r.readValue().num(), 7);
    EXPECT_EQ(r.eof(), c.eofAfterOne);
  }
}

TEST_F(TextioTextFiles, NumbersBeyondADoubleAreReadErrors) {
  const struct {
    const char* field;
    bool fits;
    double value;  // what a field that fits reads as
  } cases[] = {
      {"1E400", false, 0},    {"-1D999", false, 0},
      {" 1E400 ", false, 0},  {"1E-400", true, 0},  // below the smallest double: zero
      {"1E300", true, 1e300},
  };
  {
    // The message quotes a huge field cut short.
    TextReader r(file("n.dat", std::string(100000, '9') + "\r\n"));
    try {
      r.readValue();
      ADD_FAILURE() << "no read error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.cause(), "数字 " + std::string(40, '9') + "… 超出数值的范围");
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TextReader r(file("n.dat", "skip\r\n" + std::string(c.field) + ",7\r\n"));
    r.readLine();
    if (c.fits) {
      EXPECT_EQ(r.readValue().num(), c.value);
      continue;
    }
    try {
      r.readValue();
      ADD_FAILURE() << "no read error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.file(), path("n.dat"));
      EXPECT_EQ(e.line(), 2);
      EXPECT_EQ(e.cause(), "数字 " + Trim(c.field) + " 超出数值的范围");
    }
  }
}

TEST_F(TextioTextFiles, LineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    int lineAtEnd;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}, 3},
      {"cr", "a\rb\r", {"a", "b"}, 3},
      {"lf", "a\nb\n", {"a", "b"}, 3},
      {"mixed", "a\r\rb\n\r\nc", {"a", "", "b", "", "c"}, 5},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}, 3},
      {"no end", "\xd6\xbb\xd3\xd0", {"只有"}, 1},
      {"empty line", "\r\n", {""}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader r(file("l.dat", c.bytes));
    std::vector<std::string> got;
    while (!r.eof()) got.push_back(r.readLine());
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(r.line(), c.lineAtEnd);
  }
}

// A line of plain ASCII is taken as it is; any other is converted: both read
// as the conversion of the line's bytes, also where the first byte to convert
// comes only after the reader has read more of the file.
TEST_F(TextioTextFiles, LinesReadAsTheirConversion) {
  const std::vector<std::string> lines = {
      "JT1,L1,2026-12-31, 12.5 , 14 , 1.05 ",
      "\xba\xac\xcb\xae\xc2\xca",            // 含水率
      "a,\xd6\xbb",                          // ends in a double byte
      "x\x80y",                              // a byte of no pair
      "tail\xff",                            // a lead byte at the very end
      std::string(70000, 'a') + "\xd6\xbb",  // past the first piece read
      "\xd6\xbb" + std::string(70000, 'c'),  // before it, plain after it
      std::string(70000, 'b'),
      "",
  };
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  TextReader r(file("conv.dat", bytes));
  for (const auto& l : lines) {
    SCOPED_TRACE(l.substr(0, 40));
    EXPECT_EQ(r.readLine(), gbkToUtf8(l));
  }
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(gbkToUtf8(lines[1]), "含水率");
  // The same lines as views, each checked before the next read.
  TextReader v(file("conv.dat", bytes));
  for (const auto& l : lines) {
    SCOPED_TRACE(l.substr(0, 40));
    EXPECT_EQ(v.readLineView(), gbkToUtf8(l));
  }
  EXPECT_TRUE(v.eof());
  EXPECT_EQ(v.line(), static_cast<int>(lines.size()) + 1);
}

// A line of numbers read in one scan gives what the line read whole gives,
// split at its commas and each field read by Val: the same numbers to the
// bit, the same rest and line count; a line it leaves is left unread.
TEST_F(TextioTextFiles, NumberLinesReadAsTheWholeLine) {
  std::vector<std::string> lines = {
      " 40.5 , 47.5 , 54.5 ",  // the usual reading line
      "1,2,3,",                // a comma at the end adds no field
      "1,,3, ,-,.,+.5",        // empty, blank, sign-only and point-only fields
      "\t-0.25\t,007,1e3,4",   // an exponent: the whole line goes the general way
      "12x,3",                 // a field Val ends early
      "1 2,3",                 // blanks inside a number
      "5,\xba\xac,6",          // GBK text in a field
      "1,2,3,4,5,6,7,8,9,10,11,12",
      "",
      "0.1234567890123456789,2",  // more digits than the quick path takes
      "99999999999999999,3",
  };
  std::mt19937 random(7);
  const std::string alphabet = "01234567890123456789  ,,,,,..-+\tEx\xba";
  for (int n = 0; n < 3000; ++n) {
    std::string l;
    for (int k = std::uniform_int_distribution<int>(0, 40)(random); k > 0; --k)
      l += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    lines.push_back(l);
  }
  const char* const ends[] = {"\r\n", "\n", "\r"};
  std::string bytes;
  for (std::size_t k = 0; k < lines.size(); ++k) bytes += lines[k] + ends[k % 3];
  bytes += "7,8";  // the last line without a line end
  lines.push_back("7,8");
  const std::string p = file("numbers.dat", bytes);
  for (const std::size_t most : {std::size_t{3}, std::size_t{11}}) {
    TextReader whole(p), scanned(p);
    int fast = 0;
    for (const std::string& l : lines) {
      SCOPED_TRACE(l);
      const std::string line = whole.readLine();
      std::vector<double> expected;
      std::size_t pos = 0;
      while (expected.size() < most && pos < line.size()) {
        const std::size_t comma = line.find(',', pos);
        const std::size_t end = comma == std::string::npos ? line.size() : comma;
        expected.push_back(Val(std::string_view(line).substr(pos, end - pos)));
        pos = comma == std::string::npos ? line.size() : comma + 1;
      }
      const std::string rest = line.substr(std::min(pos, line.size()));
      double got[11];
      TextReader::NumberLine nl;
      if (!scanned.readNumberLine(std::span(got, most), &nl)) {
        EXPECT_EQ(scanned.readLine(), line);
        continue;
      }
      ++fast;
      ASSERT_EQ(nl.count, expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(expected[k]))
            << k;
      EXPECT_EQ(nl.rest, rest);
      EXPECT_EQ(nl.whole, line);
      EXPECT_EQ(scanned.line(), whole.line());
    }
    EXPECT_TRUE(scanned.eof());
    // Most random lines hold a field of no plain number; a good share does not.
    EXPECT_GT(fast, 300);
  }
}

TEST_F(TextioTextFiles, ReadErrorsNameFileAndLine) {
  TextReader r(file("a.dat", "x\r\n"));
  r.readLine();
  try {
    r.readLine();
    FAIL();
  } catch (const ReadError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(std::string(e.what()), path("a.dat") + "，第2行：文件已读完，数据不完整");
  }
  EXPECT_THROW(r.readValue(), ReadError);
  TextReader empty(file("e.dat", ""));
  EXPECT_TRUE(empty.eof());
  EXPECT_THROW(empty.readValue(), ReadError);
  try {
    TextReader missing(path("missing.dat"));
    FAIL();
  } catch (const ReadError& e) {
    EXPECT_EQ(e.file(), path("missing.dat"));
    EXPECT_EQ(e.cause(), "无法打开文件：文件或文件夹不存在");
    EXPECT_EQ(std::string(e.what()), path("missing.dat") + "：无法打开文件：文件或文件夹不存在");
  }
  EXPECT_THROW(TextReader{dir_.string()}, ReadError);
}

TEST(TextioRecordWriter, PrintStyle) {
  const struct {
    const char* name;
    std::vector<PrintItem> items;
    std::string bytes;
  } cases[] = {
      {"numbers and a text", {{5, ';'}, {",", ';'}, {-2.5, 0}}, " 5 ,-2.5 \r\n"},
      {"zones", {{"g=", ';'}, {2.7, ','}, {"r=", ';'}, {1.95, 0}}, "g= 2.7        r= 1.95 \r\n"},
      {"no items", {}, "\r\n"},
      {"empty value", {{Value(), ';'}, {"a", 0}}, "a\r\n"},
      {"exactly at a zone start",
       {{"12345678901234", ','}, {"x", 0}},
       "12345678901234              x\r\n"},
      {"double-byte label", {{"取样位置", ','}, {"a", 0}}, kQuYangWeiZhi + "      a\r\n"},
      {"single", {{Value::single(0.1f), ';'}, {Value::single(-19.95f), 0}}, " .1 -19.95 \r\n"},
      {"ends open", {{"a", ','}}, "a             "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordWriter w;
    w.print(c.items);
    EXPECT_EQ(w.bytes(), c.bytes);
  }
}

TEST(TextioRecordWriter, OpenLineKeepsItsColumn) {
  RecordWriter w;
  w.print({{"ab", ';'}});
  w.print({{1, ','}});
  w.print({{"x", 0}});
  w.print({{"y", ','}, {"z", 0}});
  EXPECT_EQ(w.bytes(), "ab 1          x\r\ny             z\r\n");
  w.clear();
  EXPECT_TRUE(w.empty());
  w.text("取样", false);
  w.print({{"", ','}, {"b", 0}});
  EXPECT_EQ(w.bytes(), "\xc8\xa1\xd1\xf9          b\r\n");
}

TEST(TextioRecordWriter, WriteStyle) {
  const struct {
    const char* name;
    std::vector<Value> items;
    std::string bytes;
  } cases[] = {
      {"omitted then text",
       {Value(), Value(), Value(), Value(), "含水率"},
       ",,,,\"" + kHanShuiLv + "\"\r\n"},
      {"numbers", {0.5, -0.5, 12, 1e15, Value::single(0.1f)}, ".5,-.5,12,1E+15,.1\r\n"},
      {"empty text", {"", "a b", 3}, "\"\",\"a b\",3\r\n"},
      {"no items", {}, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordWriter w;
    w.write(c.items);
    EXPECT_EQ(w.bytes(), c.bytes);
  }
}

TEST_F(TextioTextFiles, WrittenRecordsReadBack) {
  std::vector<Value> items = {"JT-1", 12.5, Value(), "", "A,B", -0.25, "孔号"};
  RecordWriter w;
  w.write(items);
  w.text("第二行");
  std::string p = path("r.dat");
  appendToFile(p, w.bytes());
  TextReader r(p);
  for (const Value& v : items) EXPECT_EQ(r.readValue(), v);
  EXPECT_EQ(r.readLine(), "第二行");
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, ChineseFileCopiedLineByLineIsByteExact) {
  const std::string src = "\"" + kHanShuiLv + "\"," + kQuYangWeiZhi + ",12.5\r\n" +
                          utf8ToGbk("静力触探综合成果整理") + "\r\n\r\n" + kHanShuiLv + "\r\n";
  ASSERT_EQ(utf8ToGbk("静力触探综合成果整理").size(), 20u);
  TextReader r(file("zh.dat", src));
  RecordWriter w;
  while (!r.eof()) w.text(r.readLine());
  std::string dst = path("zh_copy.dat");
  appendToFile(dst, w.bytes());
  EXPECT_EQ(bytesOf(dst), src);
}

TEST_F(TextioTextFiles, InvalidBytesSurviveReadAndWrite) {
  const std::string line1 = "\x81\x30\xff,\xd6\xd0\xaa\xa1\xfe";
  const std::string line2 = "\"\xa1\",\xd6";
  std::string src = file("src.dat", line1 + "\r\n" + line2 + "\r\n");
  std::string dst = path("dst.dat");
  {
    TextReader r(src);
    RecordWriter w;
    w.text(r.readLine());
    w.print({{r.readValue(), ';'}, {",", ';'}, {r.readValue(), 0}});
    EXPECT_TRUE(r.eof());
    appendToFile(dst, w.bytes());
  }
  EXPECT_EQ(bytesOf(dst), line1 + "\r\n" + "\xa1,\xd6\r\n");
}

TEST_F(TextioTextFiles, AppendCreatesAndNeverTruncates) {
  std::string p = path("out.txt");
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(fileLength(p), 0u);
  appendToFile(p, "");
  EXPECT_TRUE(fs::is_regular_file(p));
  EXPECT_EQ(fileLength(p), 0u);
  appendToFile(p, "head\r\n");
  appendToFile(p, "row\r\n");
  EXPECT_EQ(bytesOf(p), "head\r\nrow\r\n");
  EXPECT_EQ(fileLength(p), 11u);
  EXPECT_EQ(fileLength(dir_.string()), 0u);
  EXPECT_THROW(appendToFile(path("no/such/dir.txt"), "x"), WriteError);
}

TEST(TextioSystemErrors, EveryCauseIsInChinese) {
  const struct {
    int err;
    const char* text;
  } cases[] = {
      {ENAMETOOLONG, "文件名太长"},
      {ELOOP, "符号链接太多或成环"},
      {EDQUOT, "超出了磁盘配额"},
      {ETXTBSY, "文件正被执行，不能写入"},
      {EBUSY, "设备或文件正忙"},
      {ENXIO, "设备不存在，或管道没有读取的一方"},
      {EAGAIN, "资源暂时不可用，请稍后再试"},
      {EWOULDBLOCK, "资源暂时不可用，请稍后再试"},
      {EEXIST, "文件已存在"},
      {EINVAL, "参数无效，文件系统不支持这一操作"},
      {ENODEV, "没有这样的设备，或设备不支持这一操作"},
      {ESTALE, "网络文件已失效，请重新打开"},
      {ENOSPC, "磁盘空间不足"},
      {4095, "系统错误（错误号 4095）"},
      {0, "系统错误（错误号 0）"},
  };
  for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.err), c.text) << c.err;
  // No cause falls back to the system's English words.
  for (int err = 0; err < 300; ++err) {
    const std::string text = systemErrorText(err);
    EXPECT_FALSE(text.empty()) << err;
    for (char ch : text)
      EXPECT_FALSE((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) << err << ": " << text;
  }
}

// A FIFO nobody writes to or reads from would hold the open for ever; a
// device is no file to read or append to either.
TEST_F(TextioTextFiles, FifosAndDevicesAreRefusedWithoutWaiting) {
  const std::string fifo = path("pipe.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {fifo, "不是普通文件"}, {"/dev/full", "不是普通文件"}, {dir_.string(), "这是一个文件夹"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int code = test::exitCodeWithin(std::chrono::seconds(5), [&] {
      try {
        TextReader r(c.path);
        return 1;
      } catch (const ReadError& e) {
        if (e.cause() != std::string("无法打开文件：") + c.cause) return 2;
      }
      try {
        appendToFile(c.path, "record\r\n");
        return 3;
      } catch (const WriteError& e) {
        if (e.cause() != std::string("无法打开文件追加写入：") + c.cause) return 4;
      }
      return 0;
    });
    EXPECT_EQ(code, 0) << "-1: blocked; 1, 3: no error; 2, 4: message";
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Appends through a descriptor of its own, as another program would.
void appendOther(const std::string& p, const std::string& bytes) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Write faults at the moment of the call, through the appender's seam.
class TextioAppendFaults : public TextioTextFiles {
 protected:
  void TearDown() override {
    appendSeam() = AppendSeam();
    TextioTextFiles::TearDown();
  }
  // The n-th write call (1-based) of the append.
  int calls = 0;
};

const std::string kOld = "old\r\n", kOurs = "record-of-ours\r\n", kOther = "other\r\n";

ssize_t failWith(int err) {
  errno = err;
  return -1;
}

TEST_F(TextioAppendFaults, OnlyTheAppendsOwnBytesAreCutAndOnlyInTheFileItOpened) {
  const std::string p = path("out.txt"), aside = path("out.txt.old");
  using Write = std::function<ssize_t(int, const void*, std::size_t)>;
  using Close = std::function<int(int)>;
  auto part = [](int fd, const void* data) { return ::write(fd, data, 5); };
  const struct {
    const char* name;
    Write write;
    Close close;
    std::string bytes, cause;
  } cases[] = {
      {"short write, then the disk is full",
       [&](int fd, const void* d, std::size_t) {
         return ++calls == 1 ? part(fd, d) : failWith(ENOSPC);
       },
       {},
       kOld,
       "追加写入失败：磁盘空间不足"},
      {"nothing written: another writer's record stays",
       [&](int, const void*, std::size_t) {
         appendOther(p, kOther);
         return failWith(ENOSPC);
       },
       {},
       kOld + kOther,
       "追加写入失败：磁盘空间不足"},
      {"another writer appended before our first byte",
       [&](int fd, const void* d, std::size_t) {
         if (++calls > 1) return failWith(EIO);
         appendOther(p, kOther);
         return part(fd, d);
       },
       {},
       kOld + kOther,
       "追加写入失败：读写设备出错"},
      {"another writer appended after our first bytes",
       [&](int fd, const void* d, std::size_t) {
         if (++calls == 1) return part(fd, d);
         appendOther(p, kOther);
         return failWith(EIO);
       },
       {},
       kOld + kOurs.substr(0, 5) + kOther,
       "追加写入失败：读写设备出错；文件未能恢复到写入前的长度：其后另有内容写入了这个文件"},
      {"the close fails",
       {},
       [](int fd) {
         ::close(fd);
         return static_cast<int>(failWith(EIO));
       },
       kOld,
       "追加写入失败：读写设备出错"},
      {"the close fails after another writer appended",
       {},
       [&](int fd) {
         ::close(fd);
         appendOther(p, kOther);
         return static_cast<int>(failWith(EDQUOT));
       },
       kOld + kOurs + kOther,
       "追加写入失败：超出了磁盘配额；文件未能恢复到写入前的长度：其后另有内容写入了这个文件"},
      {"the file was replaced before the close failed",
       {},
       [&](int fd) {
         ::close(fd);
         fs::rename(p, aside);
         std::ofstream(p, std::ios::binary) << "n\r\n";
         return static_cast<int>(failWith(EIO));
       },
       "n\r\n",
       "追加写入失败：读写设备出错；文件未能恢复到写入前的长度：这个名字下已是另一个文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file("out.txt", kOld);
    fs::remove(aside);
    calls = 0;
    appendSeam().write = c.write;
    appendSeam().close = c.close;
    try {
      appendToFile(p, kOurs);
      ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.cause(), c.cause);
    }
    appendSeam() = AppendSeam();
    EXPECT_EQ(bytesOf(p), c.bytes);
    if (fs::exists(aside)) {
      EXPECT_EQ(bytesOf(aside), kOld + kOurs) << "the file set aside";
    }
  }
}

TEST_F(TextioAppendFaults, AnotherWindowsLockIsWaitedForABoundedTime) {
  const std::string p = file("out.txt", kOld);
  const int holder = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  appendSeam().lockWait = std::chrono::milliseconds(100);
  try {
    appendToFile(p, kOurs);
    ADD_FAILURE() << "written under another's lock";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.cause(), "无法打开文件追加写入：文件正被另一个窗口或程序写入，请稍后再试");
  }
  EXPECT_EQ(bytesOf(p), kOld);

  // A lock let go within the wait: the append follows the other one's.
  appendSeam().lockWait = std::chrono::seconds(10);
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    appendOther(p, kOther);
    ::close(holder);
  });
  appendToFile(p, kOurs);
  other.join();
  EXPECT_EQ(bytesOf(p), kOld + kOther + kOurs);
}

TEST_F(TextioAppendFaults, AWholeAppendIsUndoneOnlyInTheSameFileEndingWhereItEnded) {
  const std::string p = path("out.txt");
  auto tryUndo = [&](const AppendReceipt& r) -> std::string {
    try {
      undoAppend(p, r);
      return {};
    } catch (const WriteError& e) {
      return e.cause();
    }
  };
  file("out.txt", kOld);
  AppendReceipt r = appendToFile(p, kOurs);
  EXPECT_EQ(r.start, kOld.size());
  EXPECT_EQ(r.end, kOld.size() + kOurs.size());
  EXPECT_TRUE(r.ownRange);
  EXPECT_EQ(tryUndo(r), "");
  EXPECT_EQ(bytesOf(p), kOld);
  EXPECT_EQ(tryUndo(appendToFile(p, "")), "");
  EXPECT_EQ(bytesOf(p), kOld);

  r = appendToFile(p, kOurs);
  appendOther(p, kOther);
  EXPECT_EQ(tryUndo(r), "刚写入的内容未能撤除：其后另有内容写入了这个文件");
  EXPECT_EQ(bytesOf(p), kOld + kOurs + kOther);

  // A replacement of the very same length is still another file.
  file("out.txt", kOld);
  r = appendToFile(p, kOurs);
  fs::rename(p, path("aside"));
  const std::string same(kOld.size() + kOurs.size(), 'z');
  file("out.txt", same);
  EXPECT_EQ(tryUndo(r), "刚写入的内容未能撤除：这个名字下已是另一个文件");
  EXPECT_EQ(bytesOf(p), same);
  fs::remove(p);
  EXPECT_EQ(tryUndo(r), "刚写入的内容未能撤除：文件或文件夹不存在");

  // Another writer's bytes between two of ours: the range is not ours alone.
  file("out.txt", kOld);
  appendSeam().write = [&](int fd, const void* d, std::size_t n) {
    if (++calls > 1) return ::write(fd, d, n);
    const ssize_t w = ::write(fd, d, 5);
    appendOther(p, kOther);
    return w;
  };
  r = appendToFile(p, kOurs);
  EXPECT_FALSE(r.ownRange);
  EXPECT_EQ(tryUndo(r), "刚写入的内容未能撤除：本次写入的内容与别处写入的内容交错");
  EXPECT_EQ(bytesOf(p), kOld + kOurs.substr(0, 5) + kOther + kOurs.substr(5));
}

// A size limit lets the first part of the record reach the disk; the append
// must take it back and report the failure, not kill the process.
TEST_F(TextioTextFiles, PartialWriteIsUndone) {
  std::string p = file("big.txt", "old line\r\n");
  std::string record(5000, 'x');
  fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit lim = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    try {
      appendToFile(p, record);
    } catch (const WriteError& e) {
      bool named = e.cause() == "追加写入失败：文件超过允许的大小";
      _exit(named ? 0 : 4);
    } catch (...) {
      _exit(2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: other exception, 4: message";
  EXPECT_EQ(bytesOf(p), "old line\r\n");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A file replaced whole: the new bytes with the old file's permission bits,
// or, when the new file cannot be made or written, the old file as it was
// and nothing left beside it.
TEST_F(TextioTextFiles, ReplacedFileIsNewWholeOrOldAsItWas) {
  const std::string old(6000, 'o');
  const std::string p = file("pages.pdf", old);
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  replaceFile(p, "new");
  EXPECT_EQ(bytesOf(p), "new");
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  replaceFile(p, old);
  constexpr uid_t kNobody = 65534;
  const struct {
    const char* name;
    bool unprivileged;  // as a user who may not write into the folder
    rlim_t sizeLimit;   // 0: none
    const char* cause;
  } cases[] = {
      {"read-only folder", true, 0, "无法在文件所在的文件夹中写入：没有访问权限"},
      {"file size limit", false, 4096, "写入失败：文件超过允许的大小；原有文件未改动"},
  };
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int code = test::exitCodeWithin(std::chrono::seconds(10), [&] {
      if (c.unprivileged && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 3;
      if (c.sizeLimit) {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit lim = {c.sizeLimit, c.sizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
      }
      try {
        replaceFile(p, std::string(8000, 'n'));
      } catch (const WriteError& e) {
        return e.cause() == c.cause && e.file() == p ? 0 : 4;
      }
      return 1;
    });
    EXPECT_EQ(code, 0) << "1: no error, 3: set-up, 4: another message";
    EXPECT_EQ(bytesOf(p), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
  ::chmod(dir_.c_str(), 0755);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

using TextioUpdates = TextioAppendFaults;

std::string counted(const std::string& old) {
  return std::to_string((old.empty() ? 0 : std::stoi(old)) + 1);
}

// Processes that update the same file, the first ones finding no file at
// all, each find the others' updates in it: none is lost.
TEST_F(TextioUpdates, UpdatesOfProcessesAtOnceAreAllKept) {
  const std::string p = path("count.txt");
  constexpr int kProcesses = 8, kUpdates = 25;
  std::vector<pid_t> children;
  std::fflush(nullptr);
  for (int k = 0; k < kProcesses; ++k) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        for (int u = 0; u < kUpdates; ++u)
          updateFile(p, [](const std::string& old) {
            // Long enough for the others to come to the lock meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return counted(old);
          });
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(bytesOf(p), std::to_string(kProcesses * kUpdates));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "nothing beside the file";
}

// Another holder of the lock is waited for a bounded time; when it replaces
// the file meanwhile, the update waits for the new file's lock and starts
// from the new file.
TEST_F(TextioUpdates, AnotherHoldersLockIsWaitedForAndItsNewFileTakenUp) {
  const std::string p = file("pages.pdf", "old");
  const int holder = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  appendSeam().lockWait = std::chrono::milliseconds(100);
  bool called = false;
  try {
    updateFile(p, [&](const std::string& old) {
      called = true;
      return old + "+ours";
    });
    ADD_FAILURE() << "updated under another's lock";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.cause(), "文件正被另一个窗口或程序写入，请稍后再试");
    EXPECT_EQ(e.file(), p);
  }
  EXPECT_FALSE(called);
  EXPECT_EQ(bytesOf(p), "old");

  appendSeam().lockWait = std::chrono::seconds(10);
  std::thread ours([&] { updateFile(p, [](const std::string& old) { return old + "+ours"; }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The holder puts its new file in place and holds that one's lock too.
  const std::string next = file("pages.pdf.new", "new");
  ASSERT_EQ(::rename(next.c_str(), p.c_str()), 0);
  const int second = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(second, 0);
  ASSERT_EQ(::flock(second, LOCK_EX), 0);
  ::close(holder);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(bytesOf(p), "new") << "updated while the new file's lock was held";
  ::close(second);
  ours.join();
  EXPECT_EQ(bytesOf(p), "new+ours");
}

// An update that fails leaves the file as it was: a file made only for the
// update is taken away again, one that was there stays, also when empty.
TEST_F(TextioUpdates, AFailedUpdateLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    const char* before;  // nullptr: no file
    bool folder;
    const char* cause;
  } cases[] = {
      {"missing", nullptr, false, "无法计算"},
      {"empty", "", false, "无法计算"},
      {"full", "old", false, "无法计算"},
      {"folder", nullptr, true, "无法打开文件：这是一个文件夹"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = path(c.name);
    if (c.before) file(c.name, c.before);
    if (c.folder) fs::create_directory(p);
    try {
      updateFile(p, [&](const std::string&) -> std::string { throw WriteError(p, "无法计算"); });
      ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.cause(), c.cause);
    }
    EXPECT_EQ(fs::exists(p), c.before || c.folder);
    if (c.before) {
      EXPECT_EQ(bytesOf(p), c.before);
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);

  // Nothing under the name: the update starts from nothing.
  updateFile(path("missing"), counted);
  EXPECT_EQ(bytesOf(path("missing")), "1");
}

}  // namespace
}  // namespace kv
