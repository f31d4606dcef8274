// korvane-profile as a script runs it: the PDF's pages and text read back
// with poppler's tools, the SVG parsed as XML, the exit status and what is
// (not) left behind on bad input.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/command_output.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kSample = KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT";

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "korvane_profile.XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

kv::test::ToolRun profile(std::vector<std::string> args) {
  args.insert(args.begin(), KORVANE_PROFILE);
  return kv::test::runTool({args});
}

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

std::string pdfText(const std::string& pdf) {
  return kv::test::commandOutput("pdftotext -layout " + quoted(pdf) + " - 2>&1");
}

// pdfinfo's "Pages" and "Page size" (points).
struct PdfInfo {
  int pages = -1;
  double width = 0, height = 0;
};
PdfInfo pdfInfo(const std::string& pdf) {
  const std::string info = kv::test::commandOutput("pdfinfo " + quoted(pdf) + " 2>&1");
  PdfInfo i;
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) i.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) {
    i.width = std::stod(m[1]);
    i.height = std::stod(m[2]);
  }
  return i;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample's codes file: its layers coded ① ② ②-1 ③ ④ (GBK, CR LF).
const char* const kCodes =
    "\"JT1\",1,1.2,\"1\",0\r\n\"JT1\",2,4,\"2\",0\r\n\"JT1\",3,6,\"3\",0\r\n"
    "\"JT2\",1,1.5,\"1\",0\r\n\"JT2\",2,3.8,\"2\",0\r\n\"JT2\",3,6.2,\"2-1\",0\r\n"
    "\"JT2\",4,8.3,\"3\",0\r\n\"JT3\",1,2,\"1\",0\r\n\"JT3\",2,4.5,\"2-1\",0\r\n"
    "\"JT3\",3,7.6,\"3\",0\r\n\"JT3\",4,10.8,\"4\",0\r\n\"JT3\",5,14,\"\",0\r\n"
    "\"JT4\",1,3.7,\"1\",0\r\n";

// A result file of `n` copies of the sample's first hole 20 m apart, the
// last one without a chainage (its location "路基中心" in GBK).
std::string route(int n) {
  const std::string sample = read(kSample);
  const std::size_t second = sample.find("\r\nJT2,");
  const std::size_t heading = sample.find("\r\n") + 2;
  const std::string head = sample.substr(0, heading);
  const std::string hole = sample.substr(heading, second + 2 - heading);
  std::string out = head;
  for (int i = 0; i < n; ++i) {
    std::string h = hole;
    const std::string location = i + 1 < n ? "K1+" + std::to_string(100 + 20 * i)
                                           : std::string("\xC2\xB7\xBB\xF9\xD6\xD0\xD0\xC4");
    h.replace(0, h.find(",", 4), "Z" + std::to_string(i + 1) + "," + location);
    out += h;
  }
  return out;
}

TEST(ProfileTool, PdfOnA3WithTheCodesBesideTheResultFile) {
  Scratch s;
  fs::copy_file(kSample, s / "S.RLT");
  write(s / "S.LYR", kCodes);
  const kv::test::ToolRun r = profile({"-o", s / "out.pdf", s / "S.RLT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("已输出 4 个孔的剖面图（水平 1:5000，竖向 1:100）"));
  const PdfInfo info = pdfInfo(s / "out.pdf");
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 1190.55, 1);  // A3 landscape
  EXPECT_NEAR(info.height, 841.89, 1);
  const std::string text = pdfText(s / "out.pdf");
  for (const char* t : {"静力触探剖面图",
                        "JT1",
                        "JT2",
                        "JT3",
                        "JT4",
                        "左20m",
                        "右15m",
                        "中线",
                        "K12+350",
                        "K13+400",
                        "6.0m",
                        "14.0m",
                        "①",
                        "②-1",
                        "④",
                        "段路基静力触探",
                        "资料整理：王工",
                        "资料复核：李工",
                        "水平 1:5000",
                        "竖向 1:100"})
    EXPECT_THAT(text, HasSubstr(t));

  // A4, the scales asked for where they fit.
  const kv::test::ToolRun a4 = profile({"--paper", "a4", "--vscale", "200", "--codes", s / "S.LYR",
                                        "-o", s / "a4.pdf", s / "S.RLT"});
  ASSERT_EQ(a4.code, 0) << a4.err;
  EXPECT_NEAR(pdfInfo(s / "a4.pdf").width, 841.89, 1);
  EXPECT_THAT(pdfText(s / "a4.pdf"), HasSubstr("竖向 1:200"));
}

TEST(ProfileTool, ALongSheetForAPlotterAndTheNotes) {
  Scratch s;
  write(s / "R.RLT", route(40));
  const kv::test::ToolRun r = profile({"--paper", "long", "-o", s / "long.pdf", s / "R.RLT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("说明：Z40 无里程，按平均孔距排在 K1+880"));
  // 40 holes 20 m apart at 1:500: one page well over three A3 widths.
  const PdfInfo info = pdfInfo(s / "long.pdf");
  EXPECT_EQ(info.pages, 1);
  EXPECT_GT(info.width, 3 * 1190.55);
  EXPECT_NEAR(info.height, 841.89, 1);
  const std::string text = pdfText(s / "long.pdf");
  for (const char* t : {"Z1", "Z20", "Z39", "Z40", "无里程", "K1+100", "K1+860", "水平 1:500"})
    EXPECT_THAT(text, HasSubstr(t));
}

// The fills the codes file keeps are drawn with their legend; --no-fills
// leaves both out.
TEST(ProfileTool, TheFillsOfTheCodesFileWithTheirLegend) {
  Scratch s;
  fs::copy_file(kSample, s / "S.RLT");
  // " 填充",1,3,"2-1",0: the fills after the hole layers' lines (GBK).
  const std::string fill = "\" \xCC\xEE\xB3\xE4\",1,3,\"2-1\",0\r\n";
  write(s / "S.LYR", kCodes + fill);
  const kv::test::ToolRun r = profile({"-o", s / "fills.pdf", s / "S.RLT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("没有这个孔"))) << "the fills are no hole";
  EXPECT_THAT(pdfText(s / "fills.pdf"), HasSubstr("图例"));
  const kv::test::ToolRun plain = profile({"--no-fills", "-o", s / "plain.pdf", s / "S.RLT"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_THAT(pdfText(s / "plain.pdf"), Not(HasSubstr("图例")));
  // The hatch lines make the file with fills the larger.
  EXPECT_GT(fs::file_size(s / "fills.pdf"), fs::file_size(s / "plain.pdf") + 1000);
  EXPECT_EQ(read(s / "S.LYR"), std::string(kCodes) + fill) << "the codes file is only read";
}

TEST(ProfileTool, SvgForDrawingPrograms) {
  Scratch s;
  fs::copy_file(kSample, s / "S.RLT");
  const kv::test::ToolRun r = profile({"-o", s / "out.svg", s / "S.RLT"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Parsed by a real XML reader: its size in millimetres and its texts.
  const std::string parsed = kv::test::commandOutput(
      "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "print(r.get('width'), r.get('height')); "
      "print('|'.join(t.strip() for e in r.iter() if e.tag.endswith('text') "
      "for t in e.itertext() if t.strip()))\" " +
      quoted(s / "out.svg") + " 2>&1");
  EXPECT_THAT(parsed, HasSubstr("mm "));
  for (const char* t : {"|JT1|", "|JT2|", "|JT3|", "|JT4|", "|K12+600|", "|6.0m|"})
    EXPECT_THAT(parsed, HasSubstr(t)) << parsed;
}

TEST(ProfileTool, BadInputLeavesNoOutput) {
  Scratch s;
  fs::copy_file(kSample, s / "S.RLT");
  write(s / "EMPTY.RLT", "\"标题\",\"\",\"\"\r\n");
  write(s / "old.pdf", "kept");
  fs::create_symlink(s / "S.RLT", s / "link.pdf");
  fs::create_symlink(s / "S.RLT", s / "S-LINK.RLT");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
    std::string out;  // the output named, which must not be there after
  };
  const Case cases[] = {
      {{"-o", s / "a.pdf", s / "MISSING.RLT"}, 1, "找不到成果文件", s / "a.pdf"},
      {{"-o", s / "b.pdf", s / "EMPTY.RLT"}, 1, "EMPTY.RLT：文件中没有钻孔", s / "b.pdf"},
      {{"-o", s / "c.dxf", s / "S.RLT"}, 2, "扩展名应为 .pdf 或 .svg", s / "c.dxf"},
      {{"--paper", "a5", "-o", s / "d.pdf", s / "S.RLT"}, 2, "--paper 只能是", s / "d.pdf"},
      {{"--hscale", "0", "-o", s / "e.pdf", s / "S.RLT"}, 2, "--hscale 应为正整数", s / "e.pdf"},
      {{"--codes", s / "NONE.LYR", "-o", s / "f.pdf", s / "S.RLT"},
       1,
       "找不到分层代号文件",
       s / "f.pdf"},
      {{"-o", s / "link.pdf", s / "S.RLT"}, 2, "输出文件不能是输入文件", ""},
      {{"-o", "-", s / "S.RLT"}, 2, "不能是标准输出", ""},
      // A file named twice would draw its holes on top of each other.
      {{"-o", s / "g.pdf", s / "S.RLT", s / "S.RLT"},
       2,
       "korvane-profile：成果文件给了两次：" + s / "S.RLT" + " 与 " + s / "S.RLT" +
           " 是同一个文件\n",
       s / "g.pdf"},
      {{"-o", s / "h.pdf", s / "S.RLT", s / "S-LINK.RLT"},
       2,
       "korvane-profile：成果文件给了两次：" + s / "S-LINK.RLT" + " 与 " + s / "S.RLT" +
           " 是同一个文件\n",
       s / "h.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const kv::test::ToolRun r = profile(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says));
    EXPECT_EQ(r.out, "");
    if (!c.out.empty()) {
      EXPECT_FALSE(fs::exists(c.out));
    }
  }
  // An existing file is kept without --force, replaced with it.
  const kv::test::ToolRun kept = profile({"-o", s / "old.pdf", s / "S.RLT"});
  EXPECT_EQ(kept.code, 2);
  EXPECT_THAT(kept.err, HasSubstr("输出文件已存在"));
  EXPECT_EQ(read(s / "old.pdf"), "kept");
  const kv::test::ToolRun forced = profile({"--force", "-o", s / "old.pdf", s / "S.RLT"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_EQ(pdfInfo(s / "old.pdf").pages, 1);
  // Nothing but the files named: no temporary file left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(s.dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 5) << "S.RLT, EMPTY.RLT, S-LINK.RLT, link.pdf and old.pdf only";
  EXPECT_EQ(read(s / "S.RLT"), read(kSample));
}

}  // namespace
