// The CPT calculations without a window: reading holes, layering, records
// and settlement, on small files and state records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cpt/hole_reader.h"
#include "cpt/layer_tenths.h"
#include "cpt/layering.h"
#include "cpt/records.h"
#include "cpt/settle.h"
#include "support/test_folder.h"

namespace kv::cpt {
namespace {

namespace fs = std::filesystem;

std::string gbk(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return utf8ToGbk(s);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Core : public ::testing::Test {
 protected:
  void SetUp() override { dir = kv::test::freshTestFolder("korvane_core_"); }
  void TearDown() override { fs::remove_all(dir); }
  std::string put(const std::vector<std::string>& lines) {
    const fs::path p = dir / "F.DAT";
    std::ofstream(p, std::ios::binary) << gbk(lines);
    return p.string();
  }
  // A reader on a file of a heading and the given hole lines.
  HoleReader& reader(const std::vector<std::string>& hole) {
    std::vector<std::string> lines{"\"T\",\"C\",\"K\""};
    lines.insert(lines.end(), hole.begin(), hole.end());
    in = std::make_unique<HoleReader>(put(lines));
    in->readHeading(s);
    return *in;
  }
  fs::path dir;
  CptState s;
  std::unique_ptr<HoleReader> in;
};

TEST_F(Core, HeaderFieldsWarningsAndFaults) {
  struct Case {
    const char* line;
    const char* no;
    double depth, factor;
    const char* mode;
    bool warned;
  };
  const Case cases[] = {
      {"JT1, K0+100 ,1998-05-01,512.3, 2.3 , 1.5 ", "JT1", 2.3, 1.5, "", false},
      {"jt2,L,D,E,14,1, y ", "jt2", 14, 1, "Y", false},
      {"JT3,L,D,E, 2", "JT3", 2, 1, "", true},  // no probe factor
      {"JT4", "JT4", 0, 1, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    clearHole(s);
    s.ResultMode = Value("");
    HoleReader& r = reader({c.line});
    EXPECT_EQ(s.DataTitle, Value("T"));
    const auto warning = readHead(r, s);
    EXPECT_EQ(r.line(), 2);
    EXPECT_EQ(s.HoleNo, Value(c.no));
    EXPECT_EQ(s.HoleDepth.num(), c.depth);
    EXPECT_EQ(s.ProbeFactor.num(), c.factor);
    EXPECT_EQ(s.ResultMode.str(), c.mode);
    EXPECT_EQ(warning.value_or(""),
              c.warned ? "孔位描述不准确，退出  ．．．in unit------head" : "");
  }
  HoleReader& r = reader({"JT5,L,D,E, 14.1 ,1"});
  try {
    readHead(r, s);
    ADD_FAILURE() << "a hole deeper than 14 m was read";
  } catch (const ReadError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.cause(), "钻孔深度14.1米超过14.0米，本孔未读入");
  }
  EXPECT_EQ(s.HoleNo, Value("JT5"));
  EXPECT_EQ(s.HoleDepth.num(), 0);
}

TEST_F(Core, CorrectionsAndReadingsGiveTheCorrectedSeries) {
  // 1.5 m at probe factor 2: metre 0 uncorrected, metre 1 corrected by 10
  // (one per tenth); the sixth value of metre 1 lies below the hole.
  HoleReader& r = reader({"JT1,L,D,E,1.5,2", " 0 , 10 ", "10,10,10,10,10,10,10,10,10,10",
                          " 20 , 20 , 20 , 20 , 20 , 20 , 7 ", ""});
  EXPECT_FALSE(readHead(r, s));
  EXPECT_FALSE(readCorrections(r, s));
  EXPECT_EQ(s.MeterCount.num(), 2);
  readReadings(r, s);
  EXPECT_EQ(r.line(), 5);
  EXPECT_EQ(s.Reading[0][10].num(), 20);
  EXPECT_EQ(s.Reading[1][5].num(), 40);
  EXPECT_EQ(s.Reading[1][6].num(), 0);
  std::vector<double> series;
  for (int k = 1; k <= 16; ++k) series.push_back(s.PsSeries[k].num());
  EXPECT_THAT(series, ::testing::ElementsAre(20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 39, 38, 37, 36,
                                             35, 0));
  EXPECT_EQ(s.LineBuffer, Value(" 20 , 7 "));
  EXPECT_TRUE(r.atEnd());  // only an empty line is left

  // At 2.3 m the fourth value of the last metre is not taken.
  clearHole(s);
  HoleReader& r2 = reader({"JT1,L,D,E,2.3,1", "0,0,0", "1", "1", "5,6,7,8"});
  readHead(r2, s);
  readCorrections(r2, s);
  readReadings(r2, s);
  EXPECT_EQ(s.PsSeries[23].num(), 7);
  EXPECT_EQ(s.PsSeries[24].num(), 0);

  // Lines of other forms (an exponent, text after the readings) read the same.
  clearHole(s);
  HoleReader& r3 =
      reader({"JT1,L,D,E,1.5,1", "0,0", "1E1,2,3,4,5,6,7,8,9,10", "5,6,7,8,9,10,备注"});
  readHead(r3, s);
  readCorrections(r3, s);
  readReadings(r3, s);
  EXPECT_EQ(s.Reading[0][1].num(), 10);
  EXPECT_EQ(s.PsSeries[1].num(), 10);
  EXPECT_EQ(s.Reading[1][5].num(), 9);
  EXPECT_EQ(s.Reading[1][6].num(), 0);
  EXPECT_EQ(s.LineBuffer, Value("10,备注"));
  EXPECT_EQ(r3.line(), 5);
}

TEST_F(Core, ReadingFaultsNameTheirLine) {
  const struct {
    std::vector<std::string> hole;
    int line;
    const char* cause;
    const char* warning;
  } cases[] = {
      {{"JT1,L,D,E,2.5,1", "0", "1", "1", "1"}, 0, nullptr, "数据不够....in unit---ci"},
      {{"JT1,L,D,E,1,1", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
       3,
       "修正值超过20个，本孔读数未读入",
       nullptr},
      {{"JT1,L,D,E,1.5,1", "0,0", "1,1,1,1,1,1,1,1,1,1,1"}, 4, "第0米的读数超过10个", nullptr},
      {{"JT1,L,D,E,3.5,1", "0,0,0,0", "1,1,1,1,1,1,1,1,1,1,1"}, 4, "第0米的读数超过10个", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hole[1]);
    clearHole(s);
    HoleReader& r = reader(c.hole);
    readHead(r, s);
    try {
      const auto warning = readCorrections(r, s);
      EXPECT_EQ(warning.value_or(""), c.warning ? c.warning : "");
      readReadings(r, s);
      EXPECT_EQ(c.cause, nullptr);
    } catch (const ReadError& e) {
      ASSERT_NE(c.cause, nullptr) << e.cause();
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.cause(), c.cause);
    }
  }
}

// A refused reading line is left whole in LineBuffer.
TEST_F(Core, RefusedReadingLineStaysInTheBuffer) {
  HoleReader& r =
      reader({"JT1,L,D,E,2.5,1", "0,0,0", "1,2,3,4,5,6,7,8,9,10", "1,2,3,4,5,6,7,8,9,10,11"});
  readHead(r, s);
  readCorrections(r, s);
  EXPECT_THROW(readReadings(r, s), ReadError);
  EXPECT_EQ(s.LineBuffer, Value("1,2,3,4,5,6,7,8,9,10,11"));
}

TEST(Layering, ChecksOfTheText) {
  struct Case {
    const char* text;
    const char* fault;  // empty: accepted
    const char* title;
    double count;
    std::vector<double> depths;  // LayerDepth(1..) when accepted
    bool extraOutOfOrder = false;
  };
  const char* depthFault = "分层深度输入错误";
  const char* dataFault = "分层数据输入错误";
  const Case cases[] = {
      {"", "", depthFault, 1, {1.5}},  // one layer down to the hole
      {"2, .5 ,1.5", "", depthFault, 2, {0.5, 1.5}},
      {"0", "", depthFault, 0, {}},
      {"1,1,0.5", "", depthFault, 1, {1}, true},  // the extra field is only told
      {"2,1.5,0.5", "H(K)<H(K-1),错误.....", depthFault, 2, {}},
      {"2,0.5", "数据不够....", dataFault, 2, {}},
      {"41", "层数应为0～40的整数.....", dataFault, 0, {}},
      {"1.5,1", "层数应为0～40的整数.....", dataFault, 0, {}},
      {"1,14.5", "分层深度超过14.0米.....", depthFault, 0, {}},
      {"2,1,1", "H(K)=H(K-1),层厚为零.....", depthFault, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CptState s;
    s.HoleDepth = Value(1.5);
    const LayeringCheck check = setLayering(s, c.text);
    EXPECT_EQ(check.accepted, std::string(c.fault).empty());
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.title, c.title);
    EXPECT_EQ(check.extraOutOfOrder, c.extraOutOfOrder);
    EXPECT_EQ(s.LayerCount.num(), c.count);
    for (std::size_t k = 0; k < c.depths.size(); ++k)
      EXPECT_EQ(s.LayerDepth[k + 1].num(), c.depths[k]) << k + 1;
  }
}

// The fields the layering check and the preview's picks both read.
TEST(Layering, FieldsOfTheText) {
  struct Case {
    const char* text;
    double count;
    std::vector<double> depths;
  };
  const Case cases[] = {
      {"", 0, {}},
      {" 2 , 1.5 ,6 ", 2, {1.5, 6}},
      {"2,1 .5,6", 2, {1.5, 6}},     // blanks inside a number, as Val reads it
      {"2,1.5,6,", 2, {1.5, 6}},     // a comma at the end adds no field
      {"3,1.5,,6", 3, {1.5, 0, 6}},  // an empty field reads 0
      {",1.5", 0, {1.5}},            // so does an empty count
      {"2,1.5米,6", 2, {1.5, 6}},    // a number ends at a Chinese character
      {"2,1.5，6", 2, {1.5}},        // a Chinese comma cuts nothing
      {"两层,1.5,6", 0, {1.5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LayeringFields fields(c.text);
    EXPECT_EQ(fields.count(), c.count);
    std::vector<double> depths;
    while (!fields.empty()) depths.push_back(fields.nextDepth());
    EXPECT_EQ(depths, c.depths);
  }
}

TEST(Layering, MeansOfTheTenthsOfEachLayer) {
  CptState s;
  for (int k = 1; k <= 20; ++k) s.PsSeries[k] = Value(k <= 5 ? 100 : 254);
  s.PsSeries[3] = Value("100");  // a text counts as its number
  ASSERT_TRUE(setLayering(s, "2,0.5,2").accepted);
  layerMeans(s);
  EXPECT_EQ(s.LayerPs[1].num(), 10);  // Int(500 / 50 + 0.5)
  EXPECT_EQ(s.LayerPs[2].num(), 25);  // Int(3810 / 150 + 0.5) = Int(25.9)
  clearLayering(s);
  EXPECT_EQ(s.LayerCount.num(), 0);
  EXPECT_EQ(s.LayerDepth[2].num(), 0);
}

TEST(Records, SummaryLineGivesTheRangeOfTheMeans) {
  CptState s;
  s.HoleNo = Value("JT2");
  s.HoleLocation = Value("L2");
  s.HoleDepth = Value(1);
  s.LayerCount = Value(3);
  s.LayerPs[1] = Value(2);
  s.LayerPs[2] = Value(3);
  s.LayerPs[3] = Value(1);
  EXPECT_EQ(summaryRecord(s), gbk({"JT2,L2, 1, 1-- 3"}));
  s.LayerCount = Value(0);  // no layers: the first mean alone
  EXPECT_EQ(summaryRecord(s), gbk({"JT2,L2, 1, 2-- 2"}));
}

TEST(Records, RefusedHoles) {
  const struct {
    double depth, factor;
    const char* refusal;
  } cases[] = {{14, 1, nullptr},
               {14.1, 1, "钻孔深度超过14.0米，结果未保存。"},
               {-1, 1, "钻孔深度为负数，结果未保存。"},
               {2, 0, "探头系数为0，读数无法还原，结果未保存。"}};
  for (const auto& c : cases) {
    CptState s;
    s.HoleDepth = Value(c.depth);
    s.ProbeFactor = Value(c.factor);
    EXPECT_EQ(resultRefusal(s, true).value_or(""), c.refusal ? c.refusal : "") << c.depth;
  }
}

// The sample data file read hole by hole, layered and written as records,
// gives the sample result file byte for byte; read back, every layering line
// is accepted.
TEST(Records, SampleDataFileGivesTheSampleResultFile) {
  const fs::path examples = KORVANE_EXAMPLES_DIR;
  const char* layerings[] = {"3,1.2,4,6", "4,1.5,3.8,6.2,8.3", "5,2,4.5,7.6,10.8,14", ""};
  CptState s;
  HoleReader data((examples / "CPT-SAMPLE.DAT").string());
  data.readHeading(s);
  std::string bytes;
  for (const char* layering : layerings) {
    ASSERT_FALSE(data.atEnd());
    clearHole(s);
    EXPECT_FALSE(readHead(data, s));
    EXPECT_FALSE(readCorrections(data, s));
    readReadings(data, s);
    ASSERT_TRUE(setLayering(s, layering).accepted);
    ASSERT_FALSE(resultRefusal(s, bytes.empty()));
    if (bytes.empty()) bytes = resultHeading(s);
    bytes += resultRecord(s);
  }
  EXPECT_TRUE(data.atEnd());
  EXPECT_EQ(bytes, slurp(examples / "CPT-SAMPLE.RLT"));

  HoleReader result((examples / "CPT-SAMPLE.RLT").string());
  result.readHeading(s);
  int holes = 0;
  while (!result.atEnd()) {
    clearHole(s);
    readHead(result, s);
    readCorrections(result, s);
    readReadings(result, s);
    EXPECT_TRUE(setLayering(s, result.readLine()).accepted) << s.HoleNo.str();
    ++holes;
  }
  EXPECT_EQ(holes, 4);
}

class Settle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& row : table) row.fill(0);
    table[10] = {0, 1.0, 3000, 0, 0, 0, 0, 0, 0};  // Ps 1.0 MPa: Es 3000
    s.LayerCount = Value(1);
    s.LayerDepth[1] = Value(2);
    s.LayerPs[1] = Value(10);
  }
  SettlementOutcome run(SettlementInputs inputs) {
    SettlementSteps steps;
    steps.beforeLayer = [this] { ++before; };
    steps.inputs = [this, inputs](int layer) {
      layersAsked.push_back(layer);
      return inputs;
    };
    return settle(s, table, steps);
  }
  SettlementTable table{};
  CptState s;
  int before = 0;
  std::vector<int> layersAsked;
};

TEST_F(Settle, SumsTheLayersWithTheInputsOfEachStep) {
  // 2 m under a 2 m wide strip at 100 with no spreading: 2 x (200 / 2) / 3000 m.
  SettlementOutcome o = run({"0", "100", "2"});
  EXPECT_EQ(o.stopped, "");
  EXPECT_NEAR(o.metres, 2.0 * 100 / 3000, 1e-12);
  EXPECT_EQ(settlementCaption(o.metres), "地基沉降量6.667厘米");
  EXPECT_EQ(s.Pijc, 100.0f);
  EXPECT_EQ(s.Bjc.num(), 2);

  // A second layer of 3 m is cut into two steps; each layer asks again.
  s.LayerCount = Value(2);
  s.LayerDepth[2] = Value(5);
  s.LayerPs[2] = Value(10);
  o = run({"0", "100", "2"});
  EXPECT_NEAR(o.metres, 2.0 * 100 / 3000 + 2 * 1.5 * 100 / 3000, 1e-12);
  EXPECT_THAT(layersAsked, ::testing::ElementsAre(1, 1, 2));
  EXPECT_EQ(before, 3);

  // A base narrower than 0.15 m ends the sum.
  EXPECT_EQ(settlementCaption(run({"0", "100", "0.1"}).metres), "地基沉降量0.000厘米");
}

TEST_F(Settle, Stops) {
  const struct {
    double count, ps;
    SettlementInputs inputs;
    const char* why;
  } cases[] = {
      {41, 10, {"0", "1", "2"}, "分层数超过40层"},
      {40.6, 10, {"0", "1", "2"}, "分层数超过40层"},
      {1e300, 10, {"0", "1", "2"}, "分层数超过40层"},
      {1, 61, {"0", "1", "2"}, "第1层的平均Ps值61超出0～60（0～6.0MPa）的范围"},
      {1, 10, {"0", " 1E39 ", "2"}, "基底压力1E39超出单精度数的范围"},
      {1, 20, {"0", "1", "2"}, "第1层（Ps 2MPa）的压缩模量为0"},
      {1, 10, {"1E308", "1E38", "1E300"}, "沉降量超出数值范围，请检查扩散角、承载力要求和基础宽度"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    s.LayerCount = Value(c.count);
    s.LayerPs[1] = Value(c.ps);
    EXPECT_EQ(run(c.inputs).stopped, c.why);
  }
}

// One count of whole layers for the means, the chart, the sheet and the
// settlement: halves to even, limited to the layers the state holds, also
// for counts no rounding could give a number for.
TEST(LayerCount, OneRuleForEveryCount) {
  const struct {
    double count;
    int layers;
  } cases[] = {{-1e300, 0}, {-0.6, 0},  {-0.4, 0},  {0.5, 0}, {1.5, 2},
               {2.5, 2},    {39.5, 40}, {40.5, 40}, {41, 40}, {1e300, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CptState s;
    s.LayerCount = Value(c.count);
    EXPECT_EQ(wholeLayerCount(s.LayerCount), c.layers);
  }
}

TEST_F(Core, SettlementTableFaultsNameTheirLine) {
  const struct {
    std::vector<std::string> lines;
    int line;
    const char* cause;
  } cases[] = {
      {{"1.0,3000,0,0,0,0,0,0", "1.1,3000,0,0"}, 2, "本行只有4个数，每行应有8个数"},
      {{"", "1.0,3000,0,0,0,0,0,0,0"}, 2, "本行多于8个数，每行应有8个数"},
      {{"1.0,x,0,0,0,0,0,0"}, 1, "第2个数“x”不是数字"},
      {{"6.1,3000,0,0,0,0,0,0"}, 1, "Ps值超出0～6.0MPa的范围"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    try {
      readSettlementTable(put(c.lines));
      ADD_FAILURE() << "read";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.cause(), c.cause);
    }
  }
  const SettlementTable t = readSettlementTable(put({"", "0.3,2376,58.1,0,0,0,0,0", ""}));
  EXPECT_EQ(t[3][2], 2376);
  EXPECT_EQ(t[3][3], 58.1);
}

}  // namespace
}  // namespace kv::cpt
