// Saving holes to a result file and reading them back.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "cpt/controls.h"
#include "cpt_fixture.h"
#include "support/deadline.h"

namespace kv::cpt::testing {
namespace {

const std::string kTen = "1,2,3,4,5,6,7,8,9,10";
const std::string kTenOut = " 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 , 10 ";

class Result : public CptFixture {
 protected:
  void save(const std::string& path) {
    d.save(path);
    form().click(cpt::ctl::cmdnext);
  }
  std::string jt1() {
    return put("JT.DAT",
               {"A,B,C", "JT1,K0+100,1998-05-01,512.3,2.3,1.5", "0,0,0", kTen, kTen, "1,2,3"});
  }
};

TEST_F(Result, SavesTheHoleByteForByteWithoutMovingOn) {
  start();
  open(jt1());
  calculate("2,1.2,2.3");
  const auto out = (dir / "OUT.RLT").string();
  save(out);
  const ShownPrompt& dlg = d.shown.back();
  EXPECT_EQ(dlg.title, "输出数据文件");
  EXPECT_EQ(dlg.file.filter, "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*");
  EXPECT_EQ(dlg.file.defaultExt, "RLT");
  EXPECT_EQ(dlg.file.startDir, dir.string());
  EXPECT_TRUE(dlg.file.helpButton);
  EXPECT_FALSE(dlg.file.mustExist);
  EXPECT_TRUE(dlg.file.createPrompt);  // a new result file is offered, then appended to

  const std::string hole = gbkLines({"JT1,K0+100,1998-05-01,512.3, 2.3 , 1.5 ", " 0 , 0 , 0 ,",
                                     kTenOut, kTenOut, " 1 , 2 , 3 ", " 2 , 1.2 , 2.3 "});
  EXPECT_EQ(slurp(out), gbkLines({"\"A\",\"B\",\"C\""}) + hole);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_TRUE(w->dataFileOpen());

  save(out);  // the same hole again: appended, no second heading
  EXPECT_EQ(slurp(out), gbkLines({"\"A\",\"B\",\"C\""}) + hole + hole);
}

// The names are written as quoted fields, which end at a double quote: one
// typed into either box is taken out again with a message, and the names
// saved read back as they were typed.
TEST_F(Result, ADoubleQuoteTypedIntoANameIsTakenOutAndTheNamesReadBack) {
  start();
  open(jt1());
  const struct {
    Key<ControlKind::TextBox> box;
    const char* label;
    std::string typed, kept;
  } names[] = {{cpt::ctl::txtzlzl, "资料整理", "K12 6\" pipe", "K12 6 pipe"},
               {cpt::ctl::txtzlfh, "资料复核", "\"李工\"", "李工"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.label);
    d.message(Answer::OK, std::string("“") + n.label +
                              "”一栏不能含有英文双引号（\"），已去掉：结果文件中这一项用英文双引号"
                              "括起，含有它就无法读回。需要引号时请用中文引号“”。");
    form().type(n.box, n.typed);
    EXPECT_EQ(form().at(n.box).text, n.kept);
    EXPECT_EQ(d.pending(), 0u);
  }
  // Commas, Chinese quotes and a full-width quote are kept, as typed.
  const std::string compiled = "王工，“复核”, 6＂管", checked = "K12 6 pipe";
  form().type(cpt::ctl::txtzlzl, compiled);
  form().type(cpt::ctl::txtzlfh, checked);
  calculate("2,1.2,2.3");
  const auto out = (dir / "OUT.RLT").string();
  save(out);
  EXPECT_EQ(slurp(out).substr(0, slurp(out).find("\r\n")),
            utf8ToGbk("\"A\",\"" + compiled + "\",\"" + checked + "\""));

  d.shown.clear();
  start();
  open(out);
  EXPECT_EQ(form().at(cpt::ctl::txtzlzl).text, compiled);
  EXPECT_EQ(form().at(cpt::ctl::txtzlfh).text, checked);
  EXPECT_THAT(d.messages(), ::testing::IsEmpty());
}

// A heading read from a data file may hold a double quote, unquoted: it is
// read and shown as before, but a new result file, whose heading it would
// spoil, is not written; an existing one, which keeps its own heading, is
// appended to.
TEST_F(Result, AHeadingWithADoubleQuoteFromTheDataFileIsRefusedAtTheSave) {
  const auto title = put("T.DAT", {"K12 6\" pipe,B,C", "JT1,L,D,E,1,1", "0,0", kTen});
  const auto name = put("N.DAT", {"A,王\"工,C", "JT1,L,D,E,1,1", "0,0", kTen});
  const std::string cannot =
      "”含有英文双引号（\"），写入结果文件后无法读回，本孔的结果未写入。\r\r";
  const auto out = (dir / "OUT.RLT").string();

  start();
  open(title);
  EXPECT_EQ(st().DataTitle, Value("K12 6\" pipe"));
  calculate("1,1");
  d.save(out).message(Answer::OK, "数据文件标题行的资料标题“K12 6\" pipe" + cannot +
                                      "请在数据文件中去掉这个引号或改用中文引号“”，再重新打开。");
  form().click(cpt::ctl::cmdnext);
  EXPECT_FALSE(fs::exists(out));

  open(name);
  EXPECT_EQ(form().at(cpt::ctl::txtzlzl).text, "王\"工");  // shown as read, no message
  EXPECT_EQ(d.pending(), 0u);
  calculate("1,1");
  d.save(out).message(
      Answer::OK, "“资料整理”一栏“王\"工" + cannot + "请在“资料整理”一栏中去掉这个引号后再保存。");
  form().click(cpt::ctl::cmdnext);
  EXPECT_FALSE(fs::exists(out));
  // Corrected in the box, the hole is saved.
  form().type(cpt::ctl::txtzlzl, "王工");
  save(out);
  const std::string saved = slurp(out);
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")), utf8ToGbk("\"A\",\"王工\",\"C\""));

  // Into a file that has its heading, nothing of this one's is written.
  open(title);
  calculate("1,1");
  save(out);
  EXPECT_GT(slurp(out).size(), saved.size());
  EXPECT_EQ(d.pending(), 0u);
}

// A depth just past a whole metre has no value to write on its last metre,
// yet the reader reads that metre's line: the saved file carries it empty, so
// the layering and the next hole are read where they stand.
TEST_F(Result, ALastMetreWithoutValuesKeepsItsLineSoTheFileReadsBack) {
  start();
  open(put("S.DAT",
           {"A,B,C", "JT1,L,D,E,1.05,1", "0,0", kTen, "7", "JT2,L,D,E,1.0,1", "0,0", kTen}));
  calculate("1,1.05");
  const auto out = (dir / "OUT.RLT").string();
  save(out);
  form().click(cpt::ctl::cmdnext_rlt);
  calculate("1,1");
  save(out);
  EXPECT_EQ(slurp(out),
            gbkLines({"\"A\",\"B\",\"C\"", "JT1,L,D,E, 1.05 , 1 ", " 0 , 0 ,", kTenOut, "",
                      " 1 , 1.05 ", "JT2,L,D,E, 1 , 1 ", " 0 , 0 ,", kTenOut, " 1 , 1 "}));

  open(out);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_THAT(std::vector<double>({st().LayerCount.num(), st().LayerDepth[1].num()}),
              ::testing::ElementsAre(1, 1.05));
  form().click(cpt::ctl::cmdnext);
  EXPECT_EQ(st().HoleNo, Value("JT2"));
  EXPECT_EQ(st().LayerDepth[1].num(), 1);
  EXPECT_TRUE(d.messages().empty()) << d.messages().front();
}

TEST_F(Result, CancelWritesNothing) {
  start();
  open(jt1());
  d.save(std::nullopt);
  form().click(cpt::ctl::cmdnext);
  // basic.dat and JT.DAT only: no result file was created.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(Result, HolesFromAnotherFileKeepTheFirstHeadingAndUncalculatedHolesHaveNoLayers) {
  start();
  const auto out = (dir / "OUT.RLT").string();
  open(jt1());
  save(out);  // before any calculation
  open(put("X.DAT", {"\"标题,二\",王工,李工", "JT9,L,D,E,12.0,1", "1,2,3,4,5,6,7,8,9,10,11,12,13",
                     kTen, kTen, kTen, kTen, kTen, kTen, kTen, kTen, kTen, kTen, kTen, kTen}));
  calculate("");
  save(out);

  std::vector<std::string> lines{"\"A\",\"B\",\"C\"",
                                 "JT1,K0+100,1998-05-01,512.3, 2.3 , 1.5 ",
                                 " 0 , 0 , 0 ,",
                                 kTenOut,
                                 kTenOut,
                                 " 1 , 2 , 3 ",
                                 " 0 ,",
                                 "JT9,L,D,E, 12 , 1 ",
                                 " 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 , 10 , 11 , 12 , 13 ,"};
  for (int i = 0; i < 12; ++i) lines.push_back(kTenOut);
  lines.push_back(" 1 , 12 ");
  EXPECT_EQ(slurp(out), gbkLines(lines));

  // Read back: the first hole has no layers, the second its one layer.
  d.open(out);
  form().click(cpt::ctl::cmdinit_data);
  form().click(cpt::ctl::cmdopenfile);
  EXPECT_EQ(st().ResultMode, Value("Y"));
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_EQ(st().LayerCount.num(), 0);
  EXPECT_EQ(st().Reading[2][3].num(), 4.5);
  form().click(cpt::ctl::cmdnext);  // "显示下一个孔" in result-file mode
  EXPECT_EQ(st().HoleNo, Value("JT9"));
  EXPECT_EQ(st().LayerDepth[1].num(), 12);
  EXPECT_EQ(st().CompiledBy, Value("B"));  // the result file's own heading
}

TEST_F(Result, EditedBoxesThatCannotBeSavedAndUnwritableFilesAreReported) {
  start();
  open(jt1());
  const auto out = (dir / "OUT.RLT").string();
  const struct {
    Key<ControlKind::TextBox> box;
    const char* text;
    std::string path;
    const char* message;
  } cases[] = {{cpt::ctl::txtkk, "abc", out, "探头系数为0"},
               {cpt::ctl::txth_deep, "15", out, "超过14.0米"},
               {cpt::ctl::txth_deep, "-1E30", out, "钻孔深度为负数"},
               {cpt::ctl::txtno, "JT1", dir.string(), "本孔的结果未写入"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box.str());
    const std::string before = form().at(c.box).text;
    form().type(c.box, c.text);
    d.save(c.path).message();
    form().click(cpt::ctl::cmdnext);
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_NE(d.messages()[0].find(c.message), std::string::npos) << d.messages()[0];
    EXPECT_FALSE(fs::exists(out));
    form().type(c.box, before);
    d.shown.clear();
  }
}

// Opening a FIFO as the data file or naming one as the result file would
// wait for a writer or reader for ever; each is refused with a message.
TEST_F(Result, AFifoIsRefusedAsDataFileAndAsResultFile) {
  const std::string fifo = (dir / "PIPE.DAT").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int code = kv::test::exitCodeWithin(std::chrono::seconds(5), [&] {
    start();
    open(fifo, {""});
    if (d.messages().size() != 1 || d.messages()[0].find(fifo) == std::string::npos ||
        d.messages()[0].find("无法打开文件：不是普通文件") == std::string::npos)
      return 1;
    open(jt1());
    calculate("2,1.2,2.3");
    d.save(fifo).message();
    form().click(cpt::ctl::cmdnext);
    if (d.messages().size() != 2 || d.messages()[1].find("本孔的结果未写入") == std::string::npos ||
        d.messages()[1].find("无法打开文件追加写入：不是普通文件") == std::string::npos)
      return 2;
    return 0;
  });
  EXPECT_EQ(code, 0) << "-1: blocked; 1: opening; 2: saving";
}

TEST_F(Result, TheOpenDataFileIsNotTakenAsTheResultFile) {
  start();
  const auto data = jt1();
  open(data);
  const std::string before = slurp(data);
  // The same file under another spelling of its path.
  d.save((dir / "." / "JT.DAT").string()).message();
  form().click(cpt::ctl::cmdnext);
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("不能是正在读取的数据文件"), std::string::npos) << d.messages()[0];
  EXPECT_EQ(slurp(data), before);
  // Reading goes on to the file's true end.
  form().click(cpt::ctl::cmdnext_rlt);
  EXPECT_EQ(st().HoleNo, Value("JT1"));
  EXPECT_FALSE(form().at(cpt::ctl::cmdnext_rlt).enabled);
}

TEST_F(Result, OpeningAResultFileSwitchesToResultMode) {
  start();
  open(jt1());
  calculate("2,1.2,2.3");
  const auto out = (dir / "OUT.rlt").string();  // the extension in any case
  save(out);
  open(out);
  EXPECT_EQ(st().ResultMode, Value("Y"));
  EXPECT_EQ(form().at(cpt::ctl::cmdnext).caption, "显示下一个孔");
  EXPECT_TRUE(form().at(cpt::ctl::chkprinter_continue).enabled);
  EXPECT_TRUE(form().at(cpt::ctl::Label2).enabled);
  EXPECT_EQ(st().LayerPs[1].num(), 1);
  EXPECT_EQ(st().LayerDepth[2].num(), 2.3);
  EXPECT_TRUE(form().at(cpt::ctl::cmdsent_to_printer).enabled);  // calculated as it was read
  // A data file afterwards: the mode and the caption switch back, Label2 stays enabled.
  open(jt1());
  EXPECT_EQ(form().at(cpt::ctl::cmdnext).caption, "保存结果到文件");
  EXPECT_FALSE(form().at(cpt::ctl::chkprinter_continue).enabled);
  EXPECT_TRUE(form().at(cpt::ctl::Label2).enabled);
}

// The sample files: saving every hole of the sample data file with its
// layering gives the sample result file, which reproduces the holes.
TEST_F(Result, SampleResultFileIsSavedFromTheSampleDataFile) {
  const fs::path examples(KORVANE_EXAMPLES_DIR);
  const char* layerings[] = {"3,1.2,4,6", "4,1.5,3.8,6.2,8.3", "5,2,4.5,7.6,10.8,14", ""};
  start();
  open((examples / "CPT-SAMPLE.DAT").string());
  const auto out = (dir / "OUT.RLT").string();
  std::vector<CptState> holes;
  for (const char* layering : layerings) {
    calculate(layering);
    save(out);
    holes.push_back(st());
    form().click(cpt::ctl::cmdnext_rlt);
  }
  EXPECT_FALSE(form().at(cpt::ctl::cmdnext_rlt).enabled);
  EXPECT_EQ(holes[2].HoleDepth.num(), 14.0);
  if (std::getenv("KORVANE_WRITE_EXAMPLES"))
    fs::copy_file(out, examples / "CPT-SAMPLE.RLT", fs::copy_options::overwrite_existing);
  EXPECT_EQ(slurp(out), slurp(examples / "CPT-SAMPLE.RLT"));

  open((examples / "CPT-SAMPLE.RLT").string());
  for (const auto& h : holes) {
    SCOPED_TRACE(h.HoleNo.str());
    EXPECT_EQ(st().HoleNo, h.HoleNo);
    for (int k = 1; k <= kMaxTenths; ++k) EXPECT_EQ(ps(k), h.PsSeries[k].num()) << k;
    EXPECT_EQ(st().LayerCount.num(), h.LayerCount.num());
    for (int k = 1; k <= h.LayerCount.num(); ++k) {
      EXPECT_EQ(st().LayerDepth[k].num(), h.LayerDepth[k].num());
      EXPECT_EQ(st().LayerPs[k].num(), h.LayerPs[k].num());
    }
    form().click(cpt::ctl::cmdnext_rlt);
  }
  EXPECT_TRUE(d.messages().empty());
}

}  // namespace
}  // namespace kv::cpt::testing
