#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cpt/basic.h"
#include "cpt/layer_tenths.h"
#include "cpt/suggest.h"
#include "site/codes.h"
#include "site/codes_beside.h"
#include "site/holes.h"
#include "site/record_fields.h"
#include "site/suggest_codes.h"
#include "site/tables.h"
#include "site_fixture.h"
#include "textio/gbk.h"

namespace kv::site {
namespace {

using testing::hole;
using testing::SiteFolder;

class SiteFiles : public SiteFolder {
 protected:
  // JT1 and JT2 in A.RLT (JT2's layering refused), JT3 in B.RLT.
  std::vector<std::string> twoFiles() {
    std::string a = synthetic::resultFileBytes(
        {hole("JT1", {{1.5, 1.2}, {4.0, 7.5}}), hole("JT2", {{2.0, 1.2}, {5.0, 3.0}})}, "一号场地");
    const std::string layering = " 2 , 2 , 5 \r\n";
    a.replace(a.find(layering), layering.size(), " 2 , 5 , 2 \r\n");
    return {put("A.RLT", a), resultFile("B.RLT", {hole("JT3", {{3.0, 3.0}})})};
  }
};

TEST_F(SiteFiles, HolesInFileOrderWithTheLayersTheSheetShows) {
  const std::vector<std::string> files = twoFiles();
  const Site site = readSite(files, program);
  EXPECT_EQ(site.title, "一号场地");
  EXPECT_EQ(site.compiledBy, "甲");
  ASSERT_EQ(site.holes.size(), 3u);
  EXPECT_EQ(site.holes[0].number, "JT1");
  EXPECT_EQ(site.holes[0].file, files[0]);
  EXPECT_EQ(site.holes[0].line, 2);
  EXPECT_EQ(site.holes[2].number, "JT3");
  EXPECT_EQ(site.holes[2].file, files[1]);
  const SiteHole& h = site.holes[0];
  EXPECT_DOUBLE_EQ(h.depth, 4.0);
  ASSERT_EQ(h.layers.size(), 2u);
  EXPECT_DOUBLE_EQ(h.layers[1].top, 1.5);
  EXPECT_DOUBLE_EQ(h.layers[1].bottom, 4.0);
  EXPECT_DOUBLE_EQ(h.layers[0].ps, 1.2);
  // Ps before the chart's cap; the table entries of rows 12 and 60 of
  // basic.dat (1.517,57.24 and 6.509,198.6), divided by 10 as the sheet shows them.
  EXPECT_DOUBLE_EQ(h.layers[1].ps, 7.5);
  const Table t = holesTable(site);
  auto cells = [&](std::size_t r, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < from + 4; ++i) out.push_back(t.rows[r][i].text);
    return out;
  };
  EXPECT_EQ(cells(0, 3), (std::vector<std::string>{"1.5", "1.20", "0.15", "5.7"}));
  EXPECT_EQ(cells(0, 8), (std::vector<std::string>{"4.0", "7.50", "0.65", "19.9"}));

  // The refused layering: a hole without layers, its message kept.
  EXPECT_TRUE(site.holes[1].refused);
  EXPECT_TRUE(site.holes[1].layers.empty());
  ASSERT_EQ(site.messages.size(), 1u);
  const cpt::HoleMessage& m = site.messages[0];
  EXPECT_EQ(m.kind, cpt::HoleMessage::Kind::LayeringRefused);
  EXPECT_EQ(m.file, files[0]);
  EXPECT_EQ(m.hole, "JT2");
  EXPECT_NE(m.text.find("JT2的分层数据不成立"), std::string::npos) << m.text;
  EXPECT_EQ(t.rows[1][0].tip, "本孔的分层数据不成立，不分层");
}

TEST_F(SiteFiles, BadFilesStopWithFileLineAndHole) {
  std::string bytes = synthetic::resultFileBytes(
      {hole("JT1", {{1.5, 1.2}}), hole("JT2", {{2.0, 1.2}, {5.0, 3.0}})});
  // JT2's readings end after its first metre.
  const std::string cut = put("CUT.RLT", bytes.substr(0, bytes.rfind("\r\n", bytes.size() - 3)));
  const std::string other = put("DATA.DAT", bytes);
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> said;
  } cases[] = {
      {{cut}, {cut, "第", "行", "JT2"}},
      {{other}, {other, "不是成果文件"}},
      {{(dir / "NONE.RLT").string()}, {"NONE.RLT"}},
      {{put("EMPTY.RLT", "\"T\",\"A\",\"B\"\r\n")}, {"EMPTY.RLT：文件中没有钻孔，未读入场地"}},
  };
  for (const Case& c : cases) {
    try {
      readSite(c.files, program);
      ADD_FAILURE() << c.files[0];
    } catch (const SiteError& e) {
      for (const std::string& s : c.said)
        EXPECT_NE(std::string(e.what()).find(s), std::string::npos) << e.what();
    }
  }
}

TEST_F(SiteFiles, CodesFileRoundTripByteForByte) {
  const std::vector<std::string> files = twoFiles();
  Site site = readSite(files, program);
  site.holes[0].layers[0].code = "1";
  site.holes[0].layers[1].code = "2-1";
  site.holes[0].layers[1].excluded = true;
  site.holes[2].layers[0].code = "粉土3";
  const std::string lyr = codesFileName(files[0]);
  EXPECT_EQ(lyr, (dir / "A.LYR").string());
  writeCodes(lyr, site);
  EXPECT_EQ(slurp(lyr), utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                                  "\"JT1\",2,4,\"2-1\",1\r\n"
                                  "\"JT3\",1,3,\"粉土3\",0\r\n"));
  Site again = readSite(files, program);
  EXPECT_TRUE(applyCodes(again, readCodes(lyr)).empty());
  EXPECT_EQ(again.holes[0].layers[1].code, "2-1");
  EXPECT_TRUE(again.holes[0].layers[1].excluded);
  EXPECT_TRUE(again.holes[0].layers[1].typed);
  EXPECT_FALSE(again.holes[0].layers[0].excluded);
  EXPECT_EQ(again.holes[2].layers[0].code, "粉土3");
  EXPECT_EQ(codesFileName("k12.rlt"), "k12.lyr");
}

// The fills are lines of their own after the hole layers' (" 填充",place,
// hatch,"code",0): read apart from them, kept by a save of the codes, and
// replaced by a save of the fills that keeps the hole layers' lines.
TEST_F(SiteFiles, FillsKeptInTheCodesFileBesideTheHoleLayers) {
  const std::vector<std::string> files = twoFiles();
  Site site = readSite(files, program);
  const std::string holeLines =
      utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n\"JT1\",2,4,\"2-1\",1\r\n\"JT3\",1,3,\"粉土3\",0\r\n");
  const std::string withFills =
      holeLines + utf8ToGbk("\" 填充\",1,3,\"2-1\",0\r\n\" 填充\",2,5,\"粉土3\",0\r\n");
  const std::string lyr = put("A.LYR", withFills);
  const CodesFile codes = readCodes(lyr);
  ASSERT_EQ(codes.lines.size(), 3u);
  ASSERT_EQ(codes.fills.size(), 2u);
  EXPECT_EQ(codes.fills[0].code, "2-1");
  EXPECT_EQ(codes.fills[0].hatch, 3);
  EXPECT_EQ(codes.fills[0].line, 4);
  EXPECT_EQ(codes.fills[1].code, "粉土3");
  EXPECT_EQ(codes.fills[1].hatch, 5);
  EXPECT_TRUE(applyCodes(site, codes).empty()) << "the fills are no hole of the site";
  EXPECT_EQ(site.holes[2].layers[0].code, "粉土3");

  // Saved from the site: byte for byte, fills and all; a code changed, the
  // fills still follow.
  writeCodes(lyr, site);
  EXPECT_EQ(slurp(lyr), withFills);
  site.holes[0].layers[0].code = "2";
  writeCodes(lyr, site);
  EXPECT_EQ(slurp(lyr),
            utf8ToGbk("\"JT1\",1,1.5,\"2\",0\r\n") + withFills.substr(holeLines.find("\"JT1\",2")));

  // The fills saved: the hole layers' lines stay, "none" is not written.
  writeFills(lyr, {{0, "1", 1}, {0, "2-1", 0}, {0, "3", 6}});
  EXPECT_EQ(slurp(lyr), utf8ToGbk("\"JT1\",1,1.5,\"2\",0\r\n") +
                            holeLines.substr(holeLines.find("\"JT1\",2")) +
                            utf8ToGbk("\" 填充\",1,1,\"1\",0\r\n\" 填充\",2,6,\"3\",0\r\n"));
  writeFills(lyr, {});
  EXPECT_EQ(slurp(lyr),
            utf8ToGbk("\"JT1\",1,1.5,\"2\",0\r\n") + holeLines.substr(holeLines.find("\"JT1\",2")));

  // Fills before any code: a file of fills only, which codes no hole.
  const std::string fresh = (dir / "NEW.LYR").string();
  writeFills(fresh, {{0, "2", 2}});
  EXPECT_EQ(slurp(fresh), utf8ToGbk("\" 填充\",1,2,\"2\",0\r\n"));
  EXPECT_TRUE(applyCodes(site, readCodes(fresh)).empty());
  EXPECT_EQ(site.holes[0].layers[0].code, "");

  // A fill line that does not read names its line; a file that does not read
  // is left as it is by a save of the fills.
  const std::string bad =
      put("BAD.LYR", utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n\" 填充\",1,x,\"1\",0\r\n"));
  const std::string badBytes = slurp(bad);
  for (const auto& run :
       {std::function<void()>([&] { readCodes(bad); }), std::function<void()>([&] {
          writeFills(bad, {{0, "1", 1}});
        })}) {
    try {
      run();
      ADD_FAILURE() << "read";
    } catch (const SiteError& e) {
      EXPECT_EQ(std::string(e.what()), bad + "，第2行：填充“x”不是整数，未读入");
    }
  }
  EXPECT_EQ(slurp(bad), badBytes);
}

TEST_F(SiteFiles, MismatchReportedHoleByHoleAndNothingDropped) {
  const std::string lyr = put("S.LYR", utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                                                 "\"JT1\",2,4,\"2\",0\r\n"
                                                 "\"JT2\",1,2,\"1\",0\r\n"
                                                 "\"JT2\",2,5,\"2\",1\r\n"
                                                 "\"JT3\",1,3,\"2\",0\r\n"));
  const std::string before = slurp(lyr);
  // JT2's second layer now ends at 5.5 m; JT3 is gone; JT4 is new.
  const std::string rlt =
      resultFile("S.RLT", {hole("JT1", {{1.5, 1.2}, {4.0, 3.0}}),
                           hole("JT2", {{2.0, 1.2}, {5.5, 3.0}}), hole("JT4", {{1.0, 1.2}})});
  Site site = readSite({rlt}, program);
  const std::vector<CodeMismatch> m = applyCodes(site, readCodes(lyr));
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].hole, "JT2");
  EXPECT_EQ(m[0].line, site.holes[1].line);
  EXPECT_EQ(m[0].text, rlt + "，第" + std::to_string(site.holes[1].line) +
                           "行，钻孔JT2：分层与分层编号文件 " + lyr +
                           "，第3行起所记的不同（层数或层底深度已改），各层未编号");
  EXPECT_EQ(m[1].hole, "JT4");
  EXPECT_NE(m[1].text.find("没有这个孔"), std::string::npos) << m[1].text;
  EXPECT_EQ(m[2].hole, "JT3");
  EXPECT_EQ(m[2].text,
            lyr + "，第5行，钻孔JT3：所开的成果文件中没有这个孔，它的分层编号保留在文件中");
  EXPECT_EQ(site.holes[0].layers[1].code, "2");
  for (const SiteHole* h : {&site.holes[1], &site.holes[2]})
    for (const SiteLayer& l : h->layers) {
      EXPECT_EQ(l.code, "") << h->number;
      EXPECT_FALSE(l.excluded) << h->number;
    }
  EXPECT_EQ(slurp(lyr), before);

  // Saved, the site's assignment replaces its holes' lines; JT3's stay.
  site.holes[2].layers[0].code = "1";
  writeCodes(lyr, site);
  EXPECT_EQ(slurp(lyr), utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                                  "\"JT1\",2,4,\"2\",0\r\n"
                                  "\"JT2\",1,2,\"\",0\r\n"
                                  "\"JT2\",2,5.5,\"\",0\r\n"
                                  "\"JT4\",1,1,\"1\",0\r\n"
                                  "\"JT3\",1,3,\"2\",0\r\n"));
}

// A save keeps what it cannot write again: the lines of a hole whose layering
// is refused now stay in its place, and a codes file that does not read is
// not replaced at all.
TEST_F(SiteFiles, SaveKeepsTheCodesOfARefusedHoleAndRefusesAFileThatDoesNotRead) {
  const std::vector<std::string> files = twoFiles();
  const std::string lyr = codesFileName(files[0]);
  put("A.LYR", utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                         "\"JT1\",2,4,\"2\",0\r\n"
                         "\"JT2\",1,2,\"1\",0\r\n"
                         "\"JT2\",2,5,\"3\",1\r\n"
                         "\"JT3\",1,3,\"2\",0\r\n"));
  Site site = readSite(files, program);
  ASSERT_TRUE(site.holes[1].refused);
  applyCodes(site, readCodes(lyr));
  site.holes[2].layers[0].code = "4";
  writeCodes(lyr, site);
  EXPECT_EQ(slurp(lyr), utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                                  "\"JT1\",2,4,\"2\",0\r\n"
                                  "\"JT2\",1,2,\"1\",0\r\n"
                                  "\"JT2\",2,5,\"3\",1\r\n"
                                  "\"JT3\",1,3,\"4\",0\r\n"));

  const std::string bad = "\"JT1\",1,1.5,\"1\",0\r\n\"K9\",x,4,\"2\",0\r\n";
  put("A.LYR", bad);
  try {
    writeCodes(lyr, site);
    ADD_FAILURE();
  } catch (const SiteError& e) {
    EXPECT_EQ(std::string(e.what()), "分层编号文件 " + lyr +
                                         " 读不出，其中的编号会丢失，分层编号未保存，文件未改动（" +
                                         lyr + "，第2行：层号“x”不是整数，未读入）");
  }
  EXPECT_EQ(slurp(lyr), bad);
}

// A codes file whose holes come in another order than the site's, with a
// number met twice: each hole takes its own lines, the k-th hole of a number
// the k-th group of that number.
TEST_F(SiteFiles, CodesFileInAnotherOrderGivesEachHoleItsOwnLines) {
  const std::string rlt =
      resultFile("O.RLT", {hole("JT1", {{1.5, 1.2}, {4.0, 3.0}}), hole("JT2", {{2.0, 1.2}}),
                           hole("JT1", {{1.5, 1.2}, {4.0, 3.0}}), hole("JT3", {{3.0, 3.0}})});
  const std::string lyr = put("O.LYR", utf8ToGbk("\"JT1\",1,1.5,\"1\",0\r\n"
                                                 "\"JT1\",2,4,\"2\",0\r\n"
                                                 "\"JT1\",1,1.5,\"5\",1\r\n"
                                                 "\"JT1\",2,4,\"6\",0\r\n"
                                                 "\"JT3\",1,3,\"3\",0\r\n"
                                                 "\"JT2\",1,2,\"2-1\",0\r\n"));
  Site site = readSite({rlt}, program);
  EXPECT_TRUE(applyCodes(site, readCodes(lyr)).empty());
  const std::vector<std::vector<std::string>> codes = {{"1", "2"}, {"2-1"}, {"5", "6"}, {"3"}};
  ASSERT_EQ(site.holes.size(), codes.size());
  for (std::size_t h = 0; h < codes.size(); ++h) {
    ASSERT_EQ(site.holes[h].layers.size(), codes[h].size()) << h;
    for (std::size_t k = 0; k < codes[h].size(); ++k)
      EXPECT_EQ(site.holes[h].layers[k].code, codes[h][k]) << site.holes[h].number << " " << k;
  }
  EXPECT_TRUE(site.holes[2].layers[0].excluded);
  EXPECT_FALSE(site.holes[0].layers[0].excluded);
}

TEST_F(SiteFiles, NoCodesFileYetTellsNothing) {
  Site site = readSite({resultFile("S.RLT", {hole("JT1", {{1.5, 1.2}})})}, program);
  site.holes[0].layers[0].code = "1";
  for (const std::string& bytes : {std::string(), std::string("\r\n")}) {
    const std::string lyr = put("S.LYR", bytes);
    EXPECT_TRUE(applyCodes(site, readCodes(lyr)).empty());
    EXPECT_EQ(site.holes[0].layers[0].code, "");
  }
  EXPECT_TRUE(applyCodes(site, readCodes((dir / "NONE.LYR").string())).empty());
}

TEST_F(SiteFiles, CodesOfAnotherResultFileAreToldOnce) {
  const std::string lyr = put("S.LYR", "\"K1\",1,1.5,\"1\",0\r\n\"K2\",1,2,\"1\",0\r\n");
  Site site = readSite({resultFile("S.RLT", {hole("JT1", {{1.5, 1.2}})})}, program);
  const std::vector<CodeMismatch> m = applyCodes(site, readCodes(lyr));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text,
            lyr + "：其中没有一个孔与所开的成果文件相符，像是别的成果文件的分层编号，各孔未编号");
  EXPECT_EQ(site.holes[0].layers[0].code, "");
}

TEST_F(SiteFiles, BadCodesFileLinesNameFileAndLine) {
  const struct {
    const char* bytes;
    const char* said;
  } cases[] = {
      {"\"JT1\",1,1.5,\"1\",0\r\n\"JT1\",x,4,\"2\",0\r\n", "，第2行：层号“x”不是整数，未读入"},
      {"\"JT1\",1,1.5,\"1\"\r\n", "，第1行：分层编号应有5项，这一行不够，未读入"},
      {"\"JT1\",1,1.5,\"1\",0,7\r\n", "，第1行：分层编号应有5项，这一行多出，未读入"},
      {"\"JT1\",1,deep,\"1\",0\r\n", "，第1行：层底深度“deep”不是数字，未读入"},
  };
  for (const auto& c : cases) {
    const std::string lyr = put("BAD.LYR", c.bytes);
    try {
      readCodes(lyr);
      ADD_FAILURE() << c.bytes;
    } catch (const SiteError& e) {
      EXPECT_EQ(std::string(e.what()), lyr + c.said);
    }
  }
}

TEST_F(SiteFiles, CodeAFileCannotHoldIsRefusedAndNothingWritten) {
  const struct {
    std::string code;
    const char* fault;
  } cases[] = {
      {"2,1", "分层编号“2,1”含有逗号，文件中存不下"},
      {"2\"1", "分层编号“2\"1”含有英文双引号，文件中存不下"},
      {"2\n1", "分层编号“2\n1”含有换行，文件中存不下"},
      {"2\xF0\x9F\x98\x80", "分层编号“2\xF0\x9F\x98\x80”含有GBK编码以外的字符，文件中存不下"},
  };
  for (const auto& c : cases) EXPECT_EQ(codeFault(c.code).value_or(""), c.fault);
  for (const char* fine : {"", "2-1", "粉质黏土②", "3a"}) EXPECT_FALSE(codeFault(fine)) << fine;

  Site site = readSite({resultFile("S.RLT", {hole("JT1", {{1.5, 1.2}})})}, program);
  const std::string lyr = put("S.LYR", "\"JT1\",1,1.5,\"1\",0\r\n");
  site.holes[0].layers[0].code = "2,1";
  try {
    writeCodes(lyr, site);
    ADD_FAILURE();
  } catch (const SiteError& e) {
    EXPECT_NE(std::string(e.what()).find("钻孔JT1第1层：分层编号“2,1”含有逗号"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(slurp(lyr), "\"JT1\",1,1.5,\"1\",0\r\n");
}

// A site of thousands of holes, read while other threads make its holes,
// holds what reading them one by one through the hole file gives: every
// hole in its place, its layers with their table entries and interbedding,
// every message in order; a fault in a hole deep in the file stops the read
// with the message the hole file gives for it.
class ManyHoles : public SiteFolder {
 protected:
  // 3,000 holes; every third with two high readings in its second metre,
  // every 50th with a layering that does not stand, every 70th with a
  // header short of its last field (a warning); hole `fault` (1-based, 0
  // for none) 51 m deep, which the state cannot hold. From hole `dataFrom`
  // on (0: none) the holes are a data file's, without a layering line, as
  // that hole's header says in its mode field, for it and the holes after.
  std::string file(const std::string& name, int fault, int dataFrom = 0) const {
    std::istringstream in(
        synthetic::resultFileBytes(synthetic::site(3000, 11, {true, true, true})));
    std::string bytes, line;
    int hole = 0, lineInHole = 0, layering = 0;
    for (std::getline(in, line); std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto f = split(line);
      if (line.rfind("JT", 0) == 0) {
        ++hole;
        lineInHole = 0;
        // Header, corrections, the readings ten a line, the layering.
        layering = 2 + static_cast<int>(std::lround(std::stod(f[4]) * 10) + 9) / 10;
        if (hole == fault) f[4] = " 51 ";
        if (hole % 70 == 0) f.pop_back();
        if (hole == dataFrom) f.push_back("n");
      } else if (++lineInHole == layering && dataFrom && hole >= dataFrom) {
        continue;
      } else if (lineInHole == 3 && hole % 3 == 0 && f.size() > 4) {
        for (std::size_t i = 2; i < 4; ++i) f[i] = std::to_string(std::stoi(f[i]) * 4);
      } else if (lineInHole == layering && hole % 50 == 0 && f.size() > 2) {
        std::swap(f[1], f[2]);  // two bottoms out of order
      }
      line = join(f);
      bytes += line + "\r\n";
    }
    return put(name, synthetic::resultFileBytes({}) + bytes);
  }
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line)
      if (c == ',')
        out.emplace_back();
      else
        out.back().push_back(c);
    return out;
  }
  static std::string join(const std::vector<std::string>& f) {
    std::string out;
    for (const std::string& x : f) out += (out.empty() ? "" : ",") + x;
    return out;
  }

  // readSite gives the file's holes and messages as oneByOne does.
  void expectReadAsOneByOne(const std::string& path, int dataFrom) const;

  // The holes and messages of the file as the hole file gives them, one by one.
  struct OneByOne {
    Site site;
    std::string fault;  // the message of the fault that stopped it
  };
  OneByOne oneByOne(const std::string& path) const {
    OneByOne read;
    cpt::CptState s;
    cpt::Read_Basic(s, program);
    s.DataFile = Value(path);
    s.ResultMode = Value("Y");
    cpt::HoleFile in(path);
    in.readHeading(s);
    for (;;) {
      const int line = std::max(in.line(), 1) + 1;
      const cpt::HoleStep step = in.next(s);
      if (!step.read) break;
      if (const cpt::HoleMessage* f = step.fault()) {
        read.fault = f->file + "，第" + std::to_string(f->line) + "行，钻孔" + f->hole + "：" +
                     f->cause + "，未读入场地";
        break;
      }
      for (const cpt::HoleMessage& m : step.messages) read.site.messages.push_back(m);
      SiteHole& h = read.site.holes.emplace_back();
      h.line = line;
      h.number = trimmedText(s.HoleNo);
      h.depth = s.HoleDepth.num();
      h.refused = in.layering() == cpt::HoleFile::Layering::Rejected;
      if (in.layering() != cpt::HoleFile::Layering::Accepted) continue;
      for (int i = 1; i <= cpt::wholeLayerCount(s.LayerCount); ++i) {
        SiteLayer& l = h.layers.emplace_back();
        l.top = s.LayerDepth[static_cast<std::size_t>(i - 1)].num();
        l.bottom = s.LayerDepth[static_cast<std::size_t>(i)].num();
        const double mean = s.LayerPs[static_cast<std::size_t>(i)].num();
        l.ps = mean / 10;
        const cpt::TableEntries e = cpt::tableEntries(s, mean);
        l.bearing = e.bearing;
        l.modulus = e.modulus;
        std::vector<double> readings;
        cpt::layerTenths(s, i).forEach(
            [&](int k) { readings.push_back(s.PsSeries[static_cast<std::size_t>(k)].num()); });
        l.interbed = cpt::looksInterbedded(readings);
      }
    }
    return read;
  }
};

// Also where a header switches the holes after it to a data file's, which
// a hole read on from its place must know.
TEST_F(ManyHoles, ReadAsTheHoleFileGivesThemOneByOne) {
  for (const int dataFrom : {0, 2801}) {
    SCOPED_TRACE(dataFrom);
    expectReadAsOneByOne(file("MANY" + std::to_string(dataFrom) + ".RLT", 0, dataFrom), dataFrom);
  }
}

void ManyHoles::expectReadAsOneByOne(const std::string& path, int dataFrom) const {
  const Site site = readSite({path}, program);
  const Site expected = oneByOne(path).site;
  ASSERT_EQ(site.holes.size(), 3000u);
  ASSERT_EQ(site.holes.size(), expected.holes.size());
  std::size_t interbedded = 0, refused = 0, layers = 0;
  for (std::size_t i = 0; i < site.holes.size(); ++i) {
    const SiteHole &h = site.holes[i], &e = expected.holes[i];
    ASSERT_EQ(h.number, e.number) << i;
    EXPECT_EQ(h.file, path);
    EXPECT_EQ(h.line, e.line) << h.number;
    EXPECT_EQ(h.depth, e.depth) << h.number;
    EXPECT_EQ(h.refused, e.refused) << h.number;
    refused += h.refused;
    ASSERT_EQ(h.layers.size(), e.layers.size()) << h.number;
    for (std::size_t j = 0; j < h.layers.size(); ++j) {
      const SiteLayer &l = h.layers[j], &el = e.layers[j];
      EXPECT_EQ(l.index, static_cast<int>(j + 1));
      EXPECT_EQ(l.top, el.top) << h.number;
      EXPECT_EQ(l.bottom, el.bottom) << h.number;
      EXPECT_EQ(l.ps, el.ps) << h.number;
      EXPECT_EQ(l.bearing.value().str(), el.bearing.value().str()) << h.number;
      EXPECT_EQ(l.modulus.value().str(), el.modulus.value().str()) << h.number;
      EXPECT_EQ(l.interbed, el.interbed) << h.number << " layer " << j + 1;
      interbedded += l.interbed;
      ++layers;
    }
  }
  if (dataFrom) {
    for (std::size_t i = static_cast<std::size_t>(dataFrom - 1); i < site.holes.size(); ++i)
      EXPECT_TRUE(site.holes[i].layers.empty()) << site.holes[i].number;
  }
  // The file has all three: interbedded layers, plain ones, refused layerings.
  EXPECT_GT(interbedded, 100u);
  EXPECT_LT(interbedded, layers - 100);
  EXPECT_GT(refused, 50u);
  ASSERT_EQ(site.messages.size(), expected.messages.size());
  EXPECT_GT(site.messages.size(), 90u);
  for (std::size_t i = 0; i < site.messages.size(); ++i) {
    EXPECT_EQ(site.messages[i].text, expected.messages[i].text) << i;
    EXPECT_EQ(site.messages[i].line, expected.messages[i].line) << i;
    EXPECT_EQ(site.messages[i].hole, expected.messages[i].hole) << i;
  }
}

TEST_F(ManyHoles, AFaultDeepInTheFileStopsTheReadWithItsMessage) {
  for (const int fault : {2, 2600}) {
    const std::string path = file("FAULT" + std::to_string(fault) + ".RLT", fault);
    const std::string expected = oneByOne(path).fault;
    ASSERT_NE(expected.find("JT" + std::to_string(fault)), std::string::npos) << expected;
    try {
      readSite({path}, program);
      ADD_FAILURE() << "no fault for hole " << fault;
    } catch (const SiteError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}

// The window's opening, with the codes files read and the tables made on
// threads of their own, gives what the steps one after the other give: the
// codes, the mismatches, the rows in hole order and the statistics. A fault
// of the holes is told before one of their codes file, as step by step.
TEST_F(ManyHoles, OpenedAsTheStepsOneAfterTheOtherOpenIt) {
  const std::string path = file("MANY.RLT", 0);
  {
    Site coded = readSite({path}, program);
    suggestCodes(coded, false);
    writeCodes(codesFileName(path), coded);
  }
  // JT7's lines taken out: it is told, and stays uncoded.
  std::string lines = slurp(codesFileName(path));
  for (std::size_t at; (at = lines.find("\"JT7\",")) != std::string::npos;)
    lines.erase(at, lines.find('\n', at) + 1 - at);
  put("MANY.LYR", lines);

  const OpenedSite opened = openSite({path}, program);
  Site steps = readSite({path}, program);
  const std::vector<CodesBeside> beside = applyCodesBeside(steps);
  ASSERT_EQ(opened.beside.size(), 1u);
  EXPECT_TRUE(opened.beside[0].read);
  EXPECT_EQ(opened.beside[0].holes, beside[0].holes);
  ASSERT_EQ(opened.beside[0].mismatches.size(), 1u);
  EXPECT_EQ(opened.beside[0].mismatches[0].text, beside[0].mismatches[0].text);
  EXPECT_NE(opened.beside[0].mismatches[0].text.find("钻孔JT7"), std::string::npos);
  ASSERT_EQ(opened.site.holes.size(), steps.holes.size());
  for (std::size_t i = 0; i < steps.holes.size(); ++i)
    for (std::size_t j = 0; j < steps.holes[i].layers.size(); ++j)
      EXPECT_EQ(opened.site.holes[i].layers[j].code, steps.holes[i].layers[j].code);

  const SiteTables tables = siteTables(opened.site);
  ASSERT_EQ(tables.holes.rows.size(), steps.holes.size());
  for (std::size_t i = 0; i < steps.holes.size(); ++i) {
    const std::vector<Cell>& row = tables.holes.rows[i];
    ASSERT_EQ(row.size(), tables.holes.header.size());
    EXPECT_EQ(row[0].text, steps.holes[i].number) << i;
    for (std::size_t j = 0; j < steps.holes[i].layers.size(); ++j) {
      const SiteLayer& l = steps.holes[i].layers[j];
      EXPECT_EQ(row[7 + 5 * j].text, circledCode(l.code)) << steps.holes[i].number;
      EXPECT_EQ(row[4 + 5 * j].tip, l.interbed ? "读数起伏大，疑有夹层" : "") << i;
    }
  }
  // The statistics in the order of the codes' first appearance, each code's
  // samples every layer (and every hole) of it, in site order.
  std::vector<std::string> codes;
  for (const LayerStatistics& ls : tables.statistics) codes.push_back(ls.code);
  EXPECT_EQ(codes, codesInUse(steps));
  for (const LayerStatistics& ls : tables.statistics) {
    std::size_t layers = 0, holes = 0;
    for (const SiteHole& h : steps.holes) {
      const auto n = std::count_if(h.layers.begin(), h.layers.end(), [&](const SiteLayer& l) {
        return l.code == ls.code && !l.excluded;
      });
      layers += static_cast<std::size_t>(n);
      holes += n > 0;
    }
    for (const Quantity q : {Quantity::Ps, Quantity::Thickness}) {
      const std::vector<Sample>& taken = ls.samples[static_cast<std::size_t>(q)];
      EXPECT_EQ(taken.size(), q == Quantity::Ps ? layers : holes) << ls.code;
      EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end(), [](const Sample& a, const Sample& b) {
        return a.hole < b.hole;
      })) << ls.code;
    }
  }
  const Table stats = statisticsTable(steps);
  EXPECT_EQ(csvText(tables.statisticsTable), csvText(stats));
  ASSERT_EQ(tables.statisticsTable.rows.size(), stats.rows.size());
  for (std::size_t r = 0; r < stats.rows.size(); ++r)
    for (std::size_t c = 0; c < stats.rows[r].size(); ++c)
      EXPECT_EQ(tables.statisticsTable.rows[r][c].tip, stats.rows[r][c].tip);

  // A codes file that does not read, beside a result file that does, and
  // beside one with a fault in a hole deep in it.
  const std::string fault = file("FAULT.RLT", 2600);
  for (const std::string& result : {path, fault}) {
    put(std::filesystem::path(codesFileName(result)).filename().string(),
        "\"JT1\",x,4,\"2\",0\r\n");
    std::string stepByStep;
    try {
      Site s = readSite({result}, program);
      applyCodesBeside(s);
    } catch (const SiteError& e) {
      stepByStep = e.what();
    }
    ASSERT_NE(stepByStep.find(result == path ? "MANY.LYR" : "钻孔JT2600"), std::string::npos)
        << stepByStep;
    try {
      openSite({result}, program);
      ADD_FAILURE() << result;
    } catch (const SiteError& e) {
      EXPECT_EQ(e.what(), stepByStep);
    }
  }
}

TEST(SiteCodes, CircledAsTheTablesShowThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "①"},   {"2-1", "②-1"}, {"10", "⑩"},      {"3a", "③a"},
      {"11", "11"}, {"0", "0"},     {"粉土", "粉土"}, {"", ""}};
  for (const auto& [code, shown] : cases) EXPECT_EQ(circledCode(code), shown) << code;
}

}  // namespace
}  // namespace kv::site
