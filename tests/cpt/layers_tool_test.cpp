// korvane-layers, run as the user runs it, against the CPT window answered
// with the same layerings.
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "cpt/controls.h"
#include "cpt_fixture.h"
#include "support/tool_run.h"

namespace kv::cpt::testing {
namespace {

using ::testing::HasSubstr;

struct ToolRun {
  int code;
  std::string out, err;
};

class LayersTool : public CptFixture {
 protected:
  ToolRun run(const std::string& args) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = std::string("'") + KORVANE_LAYERS_TOOL + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  std::string quoted(const std::string& path) { return "'" + path + "'"; }

  // Three holes: clear layers, a single gravel spike in one layer, and a
  // hole numbered in Chinese whose depth ends between tenths.
  std::string data() {
    return put("T.DAT",
               {"标题,王工,李工", "JT1,K0+100,2026-10-12,512.3,3.0,1", "0,0,0,0",
                "100,104,97,102,95,103,99,105,96,100", "104,97,300,306,291,303,297,309,294,300",
                "80,83,78,82,76,82,79,84,81,77", "JT2,K0+200,2026-10-12,511.8,1.5,1.2", "0,0",
                "200,208,194,204,190,206,990,210,192,200", "208,194,204,190,206",
                "三号孔,K0+300,2026-10-13,510.2,0.75,1", "0", "50,52,49,51,48,52,50"});
  }
  // What the window writes into `out` for the hole answers, saved in turn.
  void windowSaves(const std::string& path, const std::string& out,
                   const std::vector<std::string>& answers) {
    start();
    open(path);
    for (const auto& a : answers) {
      calculate(a);
      d.save(out);
      form().click(cpt::ctl::cmdnext);
      form().click(cpt::ctl::cmdnext_rlt);
    }
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_THAT(d.messages(), ::testing::IsEmpty());
  }
  bool partLeft() {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".part") != std::string::npos) return true;
    return false;
  }
};

const std::vector<std::string> kAnswers = {"3,1.2,2,3", "1,1.5", "1,0.75"};

TEST_F(LayersTool, PrintsEachHolesSuggestionAndWritesWhatTheWindowWrites) {
  const std::string path = data();
  const ToolRun printed = run(quoted(path));
  EXPECT_EQ(printed.code, 0) << printed.err;
  EXPECT_EQ(printed.out, "JT1\t3,1.2,2,3\nJT2\t1,1.5\n三号孔\t1,0.75\n");
  EXPECT_EQ(printed.err, "");

  const std::string tool = (dir / "TOOL.RLT").string(), win = (dir / "WIN.RLT").string();
  const ToolRun saved = run(quoted(path) + " -o " + quoted(tool));
  EXPECT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(saved.out, printed.out);
  windowSaves(path, win, kAnswers);
  ASSERT_FALSE(slurp(win).empty());
  EXPECT_EQ(slurp(tool), slurp(win));

  // Into an existing result file the holes are appended, heading and all as
  // the window appends them.
  EXPECT_EQ(run("-o " + quoted(tool) + " " + quoted(path)).code, 0);
  windowSaves(path, win, kAnswers);
  EXPECT_EQ(slurp(tool), slurp(win));
  EXPECT_FALSE(partLeft());
}

TEST_F(LayersTool, BadInputSaysWhereExitsOneAndWritesNothing) {
  const std::string out = (dir / "OUT.RLT").string();
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string says;  // in the message besides the file name
    int hole;          // the hole it happens in, counted from 1
  };
  const Case cases[] = {
      {"eleven readings in a metre",
       {"A,B,C", "JT1,L,D,E,3.0,1", "0,0,0,0", "1,2,3,4,5,6,7,8,9,10,11"},
       "第4行",
       1},
      {"the second hole's header has too few fields",
       {"A,B,C", "JT1,L,D,E,1.0,1", "0,0", "1,2,3,4,5,6,7,8,9,10", "JT2,L,D", "0", ""},
       "第5行：孔位描述不准确",
       2},
      {"a hole of no depth, which the window will not layer",
       {"A,B,C", "JT1,L,D,E,0,1", "0"},
       "第3行：钻孔JT1的建议分层“1,0”未被接受",
       1},
      {"readings end inside the hole",
       {"A,B,C", "JT1,L,D,E,2.0,1", "0,0,0", "1,2,3,4,5,6,7,8,9,10"},
       "第5行",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = put("BAD.DAT", c.lines);
    const ToolRun r = run(quoted(path) + " -o " + quoted(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr(path));
    EXPECT_THAT(r.err, HasSubstr(c.says));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(partLeft());
    fs::remove(out);
    // No hole is listed that was not written, nor without -o one before the
    // fault: a caller sees all holes or none.
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("第" + std::to_string(c.hole) + "孔有误，未写入结果文件"));
    const ToolRun listed = run(quoted(path));
    EXPECT_EQ(listed.code, 1);
    EXPECT_EQ(listed.out, "");
    EXPECT_THAT(listed.err, HasSubstr(c.says));
  }

  // A result file that cannot be written: nothing listed either.
  const std::string notAFolder = put("PLAIN.TXT", {"x"});
  const ToolRun unwritable = run(quoted(data()) + " -o " + quoted(notAFolder + "/OUT.RLT"));
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_THAT(unwritable.err, HasSubstr("写文件出错：" + notAFolder + "/OUT.RLT"));

  // An existing result file is left as it was.
  const std::string kept = put("KEPT.RLT", {"\"A\",\"B\",\"C\""});
  const std::string before = slurp(kept);
  EXPECT_EQ(run(quoted(put("BAD.DAT", cases[0].lines)) + " -o " + quoted(kept)).code, 1);
  EXPECT_EQ(slurp(kept), before);
}

// A data file saved as UTF-8 is read as GBK, as the window reads it: the
// warning goes to stderr once, and the holes are suggested and written on.
TEST_F(LayersTool, WarnsOnceOfAUtf8FileAndReadsOn) {
  const std::string gbk = data(), utf8 = (dir / "U.DAT").string();
  std::ofstream(utf8, std::ios::binary) << gbkToUtf8(slurp(gbk));
  const std::string out = (dir / "U.RLT").string();
  const ToolRun r = run(quoted(utf8) + " -o " + quoted(out));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "korvane-layers：文件似乎是 UTF-8 编码，本程序按 GBK "
            "读取，其中的中文将显示为乱码。请先将文件转换为 GBK 编码：" +
                utf8 + "\n");
  EXPECT_THAT(r.out, HasSubstr("JT1\t3,1.2,2,3\nJT2\t1,1.5\n"));
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
  EXPECT_FALSE(slurp(out).empty());

  const ToolRun plain = run(quoted(gbk));
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.err, "");
}

// A heading read with a double quote would spoil a new result file, whose
// heading it becomes: nothing is written then. Listed, or appended to a file
// with a heading of its own, the holes go on.
TEST_F(LayersTool, AHeadingWithADoubleQuoteIsNotWrittenIntoANewResultFile) {
  const std::string path =
      put("Q.DAT", {"A\"1,B,C", "JT1,L,D,E,1.0,1", "0,0", "1,2,3,4,5,6,7,8,9,10"});
  const std::string out = (dir / "OUT.RLT").string();
  const ToolRun refused = run(quoted(path) + " -o " + quoted(out));
  EXPECT_EQ(refused.code, 1);
  EXPECT_THAT(refused.err, HasSubstr("数据文件标题行的资料标题“A\"1”含有英文双引号"));
  EXPECT_FALSE(fs::exists(out));

  EXPECT_EQ(run(quoted(path)).code, 0);
  const std::string kept = put("KEPT.RLT", {"\"T\",\"B\",\"C\""}), head = slurp(kept);
  const ToolRun appended = run(quoted(path) + " -o " + quoted(kept));
  EXPECT_EQ(appended.code, 0) << appended.err;
  EXPECT_EQ(slurp(kept).substr(0, head.size() + 10), head + "JT1,L,D,E,");
}

TEST_F(LayersTool, ExitCodes) {
  const std::string path = data();
  const ToolRun none = run("");
  EXPECT_EQ(none.code, 2);
  EXPECT_THAT(none.err, HasSubstr("用法：korvane-layers 数据文件.DAT [-o 结果文件.RLT]"));
  EXPECT_EQ(run(quoted(path) + " -o").code, 2);
  EXPECT_EQ(run(quoted(path) + " -x").code, 2);

  const ToolRun missing = run(quoted((dir / "NONE.DAT").string()));
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("找不到数据文件：" + (dir / "NONE.DAT").string()));

  const std::string before = slurp(path);
  const ToolRun self = run(quoted(path) + " -o " + quoted(path));
  EXPECT_EQ(self.code, 2);
  EXPECT_THAT(self.err, HasSubstr("结果文件不能是数据文件本身"));
  EXPECT_EQ(slurp(path), before);
}

TEST_F(LayersTool, RefusesBeforeReadingAndSaysWhy) {
  const std::string path = data(), before = slurp(path);
  const fs::path folder = dir / "sub";
  fs::create_directory(folder);
  const std::string hard = (dir / "HARD.RLT").string(), soft = (dir / "SOFT.RLT").string();
  fs::create_hard_link(path, hard);
  fs::create_symlink(path, soft);
  const std::string same = "结果文件不能是数据文件本身：";
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {quoted(folder.string()), 1, "这是一个文件夹：" + folder.string()},
      {quoted(path) + " -o -", 2, "-o - 不可用：标准输出上是各孔的建议分层"},
      {quoted(path) + " -o " + quoted(hard), 2, same + hard + " 与 " + path + " 是同一个文件"},
      {quoted(path) + " -o " + quoted(soft), 2, same + soft + " 与 " + path + " 是同一个文件"},
      {quoted(path) + " -o " + quoted(folder.string()), 2, "这是一个文件夹：" + folder.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(c.says));
    EXPECT_EQ(slurp(path), before);
    EXPECT_FALSE(fs::exists(dir / "-"));
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

TEST_F(LayersTool, ParallelRunsOntoOneNewResultFileKeepEveryHoleWhole) {
  const std::string path = (dir / "CPT-SAMPLE.DAT").string();
  fs::copy_file(fs::path(KORVANE_EXAMPLES_DIR) / "CPT-SAMPLE.DAT", path);
  // What one run writes into a new file: the heading line, then its holes.
  const std::string one = (dir / "ONE.RLT").string();
  const kv::test::ToolRun alone = kv::test::runTool({{KORVANE_LAYERS_TOOL, path, "-o", one}});
  ASSERT_EQ(alone.code, 0) << alone.err;
  const std::string single = slurp(one);
  const std::size_t headingEnd = single.find("\r\n") + 2;
  const std::string heading = single.substr(0, headingEnd), holes = single.substr(headingEnd);
  ASSERT_EQ(alone.out,
            "JT1\t3,1.2,4,6\nJT2\t4,1.5,3.8,6.2,8.3\nJT3\t5,2,4.5,7.6,10.8,14\nJT4\t1,3.7\n");

  // Six runs onto one new result file, released together: the heading once,
  // then each run's four holes whole, one run after another.
  const std::string shared = (dir / "P.RLT").string();
  const std::vector<kv::test::ToolCommand> runs(6, {{KORVANE_LAYERS_TOOL, path, "-o", shared}});
  std::string expected = heading;
  for (const kv::test::ToolRun& r : kv::test::runTogether(runs)) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, alone.out);
    expected += holes;
  }
  const std::string file = slurp(shared);
  auto times = [&file](const std::string& part) {
    int n = 0;
    for (auto at = file.find(part); at != std::string::npos; at = file.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times(heading), 1);
  EXPECT_EQ(times(holes), 6);
  EXPECT_TRUE(file == expected) << "not the heading and then six runs' holes whole";
  EXPECT_FALSE(partLeft());
}

}  // namespace
}  // namespace kv::cpt::testing
