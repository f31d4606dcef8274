#include "textio/textfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  EXPECT_EQ(gbkColumns("取样位置"), 8u);
  EXPECT_EQ(gbkColumns("g=1.5"), 5u);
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
  EXPECT_EQ(r.readText(), "ab");
  EXPECT_EQ(r.readText(), "e");
  EXPECT_EQ(r.readValue(), Value("中文"));
  EXPECT_EQ(r.readText(), "last");
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, QuotedTextRunsToTheNextQuote) {
  TextReader r(file("a.dat", "\"a\r\nb\rc\",2\r\n\"open"));
  EXPECT_EQ(r.readText(), "a\r\nb\rc");
  EXPECT_EQ(r.line(), 3);
  EXPECT_EQ(r.readNumber(), 2);
  EXPECT_EQ(r.line(), 4);
  EXPECT_EQ(r.readValue(), Value("open"));
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, NumericTargetsEndAtASpace) {
  TextReader r(file("a.dat", " 5 , -2.5 \r\n1 2,3\r\n,abc,  \r\n\"7.5\",12.5m"));
  EXPECT_EQ(r.readNumber(), 5);
  EXPECT_EQ(r.readNumber(), -2.5);
  EXPECT_EQ(r.line(), 2);
  EXPECT_EQ(r.readNumber(), 1);
  EXPECT_EQ(r.readNumber(), 2);
  EXPECT_EQ(r.readNumber(), 3);
  EXPECT_EQ(r.readNumber(), 0);  // empty
  EXPECT_EQ(r.readNumber(), 0);  // not a number
  EXPECT_EQ(r.readNumber(), 0);  // spaces only
  EXPECT_EQ(r.line(), 4);
  EXPECT_EQ(r.readSingle(), 7.5f);
  EXPECT_EQ(r.readNumber(), 12.5);
  EXPECT_TRUE(r.eof());
}

TEST_F(TextioTextFiles, SingleTargetNarrows) {
  TextReader r(file("a.dat", "0.1,2.705"));
  EXPECT_EQ(r.readSingle(), 0.1f);
  EXPECT_EQ(r.readSingle(), 2.705f);
}

TEST_F(TextioTextFiles, Int16Targets) {
  TextReader r(file("a.dat", "32767,-32768,2.5,3.5,abc,,-32768.5\r\n32768\r\n"));
  const std::int16_t expected[] = {32767, -32768, 2, 4, 0, 0, -32768};
  for (std::int16_t e : expected) EXPECT_EQ(r.readInt16(), e);
  try {
    r.readInt16();
    FAIL() << "32768 must not fit";
  } catch (const ReadError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.file(), path("a.dat"));
    EXPECT_EQ(e.cause(), "数字 32768 超出16 位整数的范围");
    EXPECT_EQ(std::string(e.what()), path("a.dat") + "，第2行：数字 32768 超出16 位整数的范围");
  }
  TextReader big(file("b.dat", "1E10"));
  EXPECT_THROW(big.readInt16(), ReadError);
}

// The end-of-file test after the last field: the line end that closes it is
// consumed with it, whatever target read it and however it is spelled.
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
    for (int target = 0; target < 3; ++target) {
      TextReader r(file("e.dat", c.bytes));
      double got = target == 0   ? r.readValue().num()
                   : target == 1 ? r.readNumber()
                                 : r.readSingle();
      EXPECT_EQ(got, 7) << target;
      EXPECT_EQ(r.eof(), c.eofAfterOne) << target;
    }
  }
}

TEST_F(TextioTextFiles, NumbersBeyondTheirTargetAreReadErrors) {
  enum Target { kValue, kNumber, kSingle, kInt16 };
  const struct {
    const char* field;
    Target target;
    bool fits;
    double value;  // what a field that fits reads as
  } cases[] = {
      {"1E400", kNumber, false, 0},   {"-1D999", kNumber, false, 0},  {" 1E400 ", kValue, false, 0},
      {"5E38", kSingle, false, 0},    {"-3.5E38", kSingle, false, 0}, {"1E5", kInt16, false, 0},
      {"1E-400", kNumber, true, 0},  // below the smallest double: zero
      {"3E38", kSingle, true, 3e38f}, {"1E300", kValue, true, 1e300},
  };
  {
    // The message quotes a huge field cut short.
    TextReader r(file("n.dat", std::string(100000, '9') + "\r\n"));
    try {
      r.readNumber();
      ADD_FAILURE() << "no read error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.cause(), "数字 " + std::string(40, '9') + "… 超出双精度数的范围");
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TextReader r(file("n.dat", "skip\r\n" + std::string(c.field) + ",7\r\n"));
    r.readLine();
    auto read = [&]() -> double {
      switch (c.target) {
        case kValue:
          return r.readValue().num();
        case kNumber:
          return r.readNumber();
        case kSingle:
          return r.readSingle();
        case kInt16:
          return r.readInt16();
      }
      return 0;
    };
    if (c.fits) {
      EXPECT_EQ(read(), c.value);
      continue;
    }
    try {
      read();
      ADD_FAILURE() << "no read error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.file(), path("n.dat"));
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(e.cause().find("数字 " + Trim(c.field) + " 超出"), std::string::npos) << e.cause();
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
  EXPECT_THROW(r.readNumber(), ReadError);
  EXPECT_THROW(r.readInt16(), ReadError);
  TextReader empty(file("e.dat", ""));
  EXPECT_TRUE(empty.eof());
  EXPECT_THROW(empty.readText(), ReadError);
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
    w.print({{r.readText(), ';'}, {",", ';'}, {r.readValue(), 0}});
    EXPECT_TRUE(r.eof());
    appendToFile(dst, w.bytes());
  }
  EXPECT_EQ(bytesOf(dst), line1 + "\r\n" + "\xa1,\xd6\r\n");
}

TEST_F(TextioTextFiles, AppendCreatesAndNeverTruncates) {
  std::string p = path("out.txt");
  EXPECT_FALSE(fileExists(p));
  EXPECT_EQ(fileLength(p), 0u);
  appendToFile(p, "");
  EXPECT_TRUE(fileExists(p));
  EXPECT_EQ(fileLength(p), 0u);
  appendToFile(p, "head\r\n");
  appendToFile(p, "row\r\n");
  EXPECT_EQ(bytesOf(p), "head\r\nrow\r\n");
  EXPECT_EQ(fileLength(p), 11u);
  EXPECT_FALSE(fileExists(dir_.string()));
  EXPECT_EQ(fileLength(dir_.string()), 0u);
  EXPECT_THROW(appendToFile(path("no/such/dir.txt"), "x"), WriteError);
}

TEST(TextioAppend, FullDeviceIsAWriteError) {
  try {
    appendToFile("/dev/full", "record\r\n");
    FAIL() << "no error on a full device";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.file(), "/dev/full");
    EXPECT_EQ(e.cause(), "追加写入失败：磁盘空间不足");
    EXPECT_EQ(std::string(e.what()), "/dev/full：追加写入失败：磁盘空间不足");
  }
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
