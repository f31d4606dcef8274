#include "textio/encoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_folder.h"
#include "textio/textfile.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The fixture files of one test, in a folder that goes with the test.
class TextioEncoding : public ::testing::Test {
 protected:
  TextioEncoding() : dir_(kv::test::freshTestFolder("korvane_encoding_")) {}
  ~TextioEncoding() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  const fs::path dir_;
};

// A CPT data file's heading and first hole line, as an editor saves them.
const std::string kHead =
    "\"资料标题\",\"左工\",\"右工\"\r\nJT1,K12+300左侧,2026-05-01,1.5, 6 , 1 \r\n";

TEST_F(TextioEncoding, TellsUtf8FilesFromGbkAsciiAndBrokenOnes) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"UTF8.DAT", kHead, true},
      {"GBK.DAT", utf8ToGbk(kHead), false},
      {"ASCII.DAT", "\"A\",\"B\",\"C\"\r\nJT1,L,D,E, 1 , 1 \r\n", false},
      {"EMPTY.DAT", "", false},
      {"BOM.DAT", "\xEF\xBB\xBF" + kHead, true},
      // An editor's BOM before plain ASCII still spoils the first field.
      {"BOMASCII.DAT", "\xEF\xBB\xBF\"A\",\"B\",\"C\"\r\n", true},
      // UTF-8 Chinese with one stray byte: no encoding, no warning.
      {"INVALID.DAT", kHead + "\xFF\r\n", false},
      // Ill-formed sequences a loose check would take: an overlong '/', a
      // surrogate, a code point past U+10FFFF, a character cut at the end.
      {"OVERLONG.DAT", "\xC0\xAF", false},
      {"SURROGATE.DAT", "\xED\xA0\x80", false},
      {"BEYOND.DAT", "\xF4\x90\x80\x80", false},
      {"CUT.DAT", kHead + "\xE5\xB7", false},
      // GBK text whose first characters happen to be UTF-8 ("联通" is C1AA CDA8 in
      // GBK, C1 never leads UTF-8); the rest of the file decides.
      {"LIANTONG.DAT", utf8ToGbk("联通，左侧"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name, c.bytes);
    EXPECT_EQ(fileLooksLikeUtf8(path), c.utf8);
    EXPECT_EQ(looksLikeUtf8(c.bytes), c.utf8);
    const auto warning = utf8Warning(path);
    ASSERT_EQ(warning.has_value(), c.utf8);
    if (warning) {
      EXPECT_EQ(*warning,
                "文件似乎是 UTF-8 编码，本程序按 GBK "
                "读取，其中的中文将显示为乱码。请先将文件转换为 GBK 编码：" +
                    path);
    }
  }
}

// A large file is read in pieces: a character cut by a piece's end is still
// one character, and a stray byte far into the file still counts.
TEST_F(TextioEncoding, DecidesOnTheWholeFileAcrossItsPieces) {
  for (std::size_t before : {std::size_t{256 * 1024 - 1}, std::size_t{256 * 1024 - 2},
                             std::size_t{3 * 256 * 1024 + 5}}) {
    SCOPED_TRACE(before);
    const std::string ascii(before, 'a');
    EXPECT_TRUE(fileLooksLikeUtf8(file("CUTCHAR.DAT", ascii + "左" + ascii)));
    EXPECT_FALSE(fileLooksLikeUtf8(file("LATEBYTE.DAT", "左" + ascii + "\xB0\xA1")));
    EXPECT_FALSE(fileLooksLikeUtf8(file("LATEGBK.DAT", ascii + utf8ToGbk("左"))));
  }
}

TEST_F(TextioEncoding, NoWarningForWhatIsNotARegularFile) {
  EXPECT_FALSE(utf8Warning((dir_ / "MISSING.DAT").string()));
  EXPECT_FALSE(utf8Warning(dir_.string()));
  const std::string fifo = (dir_ / "PIPE.DAT").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(utf8Warning(fifo));  // returns at once: nobody writes into it
}

}  // namespace
}  // namespace kv
