/*
 * Checks Read_Basic, which loads sheet wording and two tables from basic.dat into a CptState. The
 * fixture tests build a GBK file in a folder of their own with wording() and put(), load it, then
 * compare the state or the ReadError. Fields are read as one running sequence across lines, so a
 * surplus field displaces those after it. The last test reads the program folder's own settings
 * instead and checks their numbers against two formulas.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpt/basic.h"
#include "support/test_folder.h"
#include "textio/textfile.h"

namespace kv::cpt {
namespace {

namespace fs = std::filesystem;

class BasicDat : public ::testing::Test {
 protected:
  void SetUp() override { dir = kv::test::freshTestFolder("korvane_basic_"); }
  void TearDown() override { fs::remove_all(dir); }

  // The eleven wording lines, then `rows` table lines "15,42".
  void put(std::vector<std::string> lines, int rows = 60, const std::string& name = "basic.dat") {
    // Row i holds bearing i and modulus i + 100, so a value tells which row and column it came
    // from: ModulusTable[35] must be 135.
    for (int i = 1; i <= rows; ++i)
      lines.push_back(std::to_string(i) + "," + std::to_string(i + 100));
    std::string text;
    for (auto& l : lines) text += l + "\r\n";
    // Binary mode keeps the CR LF as built. The stream is a temporary, so the file is closed
    // before the caller loads it, and a second put() under the same name replaces the first.
    std::ofstream(dir / name, std::ios::binary) << utf8ToGbk(text);
  }
  static std::vector<std::string> wording() {
    return {"\"单位\",\"成果图\"",
            "孔号,位置,标高,日期,系数,孔深",
            "整理,备用,复核",
            "a1,a2,a3",
            "b1,b2,b3",
            "c1,c2,c3",
            "d1,d2,d3",
            "e1,e2,e3",
            "f1,f2,f3",
            "注1,注2",
            ", y "};
  }
  fs::path dir;
  CptState s;
};

TEST_F(BasicDat, ReadsAllFieldsAndClearsTheNames) {
  put(wording());
  s.CompiledBy = Value("张");
  s.DataTitle = Value("T");
  Read_Basic(s, dir.string());
  EXPECT_EQ(s.SheetTitle1, Value("单位"));
  EXPECT_EQ(s.SheetTitle2, Value("成果图"));
  EXPECT_EQ(s.SheetLabelDepth, Value("孔深"));
  EXPECT_EQ(s.SheetLabelCheckedBy, Value("复核"));
  EXPECT_EQ(s.SheetColumnHead1[1], Value("a1"));
  EXPECT_EQ(s.SheetColumnHead6[3], Value("f3"));
  EXPECT_EQ(s.SheetNote[2], Value("注2"));
  EXPECT_EQ(s.SheetSpare.str(), "");
  EXPECT_EQ(s.SheetModeFlag, Value("Y"));  // " y " trimmed and upper-cased
  EXPECT_EQ(s.BearingTable[35].num(), 35);
  EXPECT_EQ(s.ModulusTable[35], 135.0f);
  EXPECT_EQ(s.ModulusTable[60], 160.0f);
  // The file's rows start at 1, so entry 0 keeps its initial zero.
  EXPECT_EQ(s.BearingTable[0].num(), 0);
  EXPECT_EQ(s.CompiledBy, Value(std::string()));
  EXPECT_EQ(s.DataTitle, Value(std::string()));
}

TEST_F(BasicDat, QuotedCommaIsOneFieldAndAnExtraFieldShiftsTheRest) {
  auto lines = wording();
  lines[0] = "\"甲,乙\",\"成果图\"";
  lines[1] += ",多余";
  put(lines);
  // Every later field moves by one, so the mode flag of line 11 lands in the
  // first table row, which refuses a text: the load stops there.
  try {
    Read_Basic(s, dir.string());
    ADD_FAILURE() << "no error";
  } catch (const ReadError& e) {
    EXPECT_EQ(e.line(), 11);
  }
  EXPECT_EQ(s.SheetTitle1, Value("甲,乙"));
  EXPECT_EQ(s.SheetLabelCompiledBy, Value("多余"));
  EXPECT_EQ(s.SheetLabelCheckedBy, Value("备用"));
  EXPECT_EQ(s.SheetModeFlag, Value(""));
}

TEST_F(BasicDat, NameIsMatchedWithoutRegardToCase) {
  put(wording(), 60, "BASIC.DAT");
  Read_Basic(s, dir.string());
  EXPECT_EQ(s.SheetTitle2, Value("成果图"));
  EXPECT_EQ(programFile(dir.string(), "basic.dat"), (dir / "BASIC.DAT").string());
}

TEST_F(BasicDat, FailedLoadKeepsWhatWasReadAndTheNames) {
  struct Case {
    const char* what;
    int rows;
    std::string badLine;  // replaces table line 20 when set
    int line;             // line the error names
  };
  const Case cases[] = {
      {"ends early", 30, "", 42},
      {"modulus not a number", 60, "20,abc", 31},
      {"bearing not a number", 60, "x,120", 31},
      {"modulus beyond single precision", 60, "20,1E39", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto lines = wording();
    put(lines, c.rows);
    // The file is written again with all 60 rows already in the list, hence the row count 0.
    if (!c.badLine.empty()) {
      for (int i = 1; i <= 60; ++i)
        lines.push_back(i == 20 ? c.badLine : std::to_string(i) + "," + std::to_string(i + 100));
      put(lines, 0);
    }
    // A new state for each case, so nothing loaded by the case before can satisfy the checks.
    CptState t;
    t.CompiledBy = Value("张");
    t.ModulusTable[50] = 7.0f;
    try {
      Read_Basic(t, dir.string());
      ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(e.file().find("basic.dat"), std::string::npos);
    }
    EXPECT_EQ(t.SheetTitle1, Value("单位"));
    EXPECT_EQ(t.ModulusTable[19], 119.0f);
    EXPECT_EQ(t.ModulusTable[50], 7.0f);  // not reached: the previous value stays
    // The names are cleared only by a load that succeeds, unlike the wording, which is stored as
    // it is read.
    EXPECT_EQ(t.CompiledBy, Value("张"));
  }
}

TEST_F(BasicDat, MissingFileIsAReadError) {
  EXPECT_THROW(Read_Basic(s, dir.string()), ReadError);
  EXPECT_TRUE(s.SheetTitle1.isEmpty());
}

TEST(ProgramBasicDat, ShippedSettingsHoldTheSampleTables) {
  CptState s;
  Read_Basic(s, KORVANE_PROGRAMDIR);
  EXPECT_EQ(s.SheetTitle2, Value("静力触探综合成果图"));
  EXPECT_EQ(s.SheetModeFlag, Value("N"));
  // f0 = 104 Ps + 26.9 kPa and Es = 3.72 Ps + 1.26 MPa at Ps 1.0 MPa, ten times in MPa.
  EXPECT_NEAR(s.BearingTable[10].num(), 1.309, 1e-12);
  EXPECT_FLOAT_EQ(s.ModulusTable[10], 49.8f);
  // Index 60 is Ps 6.0 MPa: 104 x 6.0 + 26.9 = 650.9 kPa, or 0.6509 MPa, times ten.
  EXPECT_NEAR(s.BearingTable[60].num(), 6.509, 1e-12);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_GT(s.ModulusTable[i], 0) << i;
    if (i > 1) {
      EXPECT_GE(s.BearingTable[i].num(), s.BearingTable[i - 1].num()) << i;
    }
  }
}

}  // namespace
}  // namespace kv::cpt
