// korvane and its tools (korvane-sheets, -layers, -site, -profile) started as a user or a script
// starts them, without a display: --help and --version, a wrong command
// line, and the manual pages `cmake --install` puts beside them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using kv::test::runTool;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Program {
  std::string name, path;
};
const Program kPrograms[] = {{"korvane", KORVANE_PROGRAM},
                             {"korvane-sheets", KORVANE_SHEETS},
                             {"korvane-layers", KORVANE_LAYERS},
                             {"korvane-site", KORVANE_SITE},
                             {"korvane-profile", KORVANE_PROFILE}};
const Program kTools[] = {kPrograms[1], kPrograms[2], kPrograms[3], kPrograms[4]};

// The usage lines --help begins with, without "用法：" and the indent.
std::vector<std::string> usageLines(const std::string& help) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    const std::string lead = lines.empty() ? "用法：" : "      ";
    if (line.rfind(lead, 0) != 0) break;
    lines.push_back(line.substr(lead.size()));
  }
  return lines;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithoutADisplay) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    for (const char* help : {"--help", "-h"}) {
      const kv::test::ToolRun r = runTool({{p.path, help}});
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_THAT(r.out, StartsWith("用法：" + p.name + " "));
      EXPECT_THAT(r.out, HasSubstr(p.name + " --help | --version\n"));
      EXPECT_EQ(r.err, "");
    }
    const kv::test::ToolRun version = runTool({{p.path, "--version"}});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, p.name + " " KORVANE_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(CommandLine, AWrongCommandLineExitsTwoWithTheUsageOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--nope"}, "：不认识的选项 --nope\n"},
      {{"-x", "A.RLT"}, "：不认识的选项 -x\n"},
      {{"A.RLT", "-o"}, "：-o 后缺少"},
      {{"-o", "A.pdf", "-o", "B.pdf", "A.RLT"}, "：-o 只能给一次\n"},
  };
  for (const Program& p : kTools) {
    for (const Case& c : cases) {
      std::vector<std::string> argv{p.path};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      SCOPED_TRACE(p.name + " " + c.args.front());
      const kv::test::ToolRun r = runTool({argv});
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_THAT(r.err, StartsWith(p.name + c.says));
      EXPECT_THAT(r.err, HasSubstr("\n用法：" + p.name + " "));
    }
  }
}

// A relative file name needs the current folder; one removed under the tool
// (a script's scratch folder cleaned away) is told in Chinese with the
// failure status, not as an abort or a message of the C++ library.
TEST(CommandLine, AFileNameRelativeToARemovedFolderIsToldAndNothingIsWritten) {
  const std::string pid = std::to_string(::getpid());
  const fs::path gone = fs::temp_directory_path() / ("korvane-gone-" + pid);
  // An input named in full: the output's relative name is the one told.
  const std::string input =
      (fs::temp_directory_path() / ("korvane-input-" + pid + ".RLT")).string();
  std::ofstream(input) << "\"\",\"\",\"\"\r\n";
  struct Run {
    Program program;
    std::vector<std::string> args;
    std::string told;
  };
  const Run runs[] = {
      {kTools[0], {"-o", "OUT", "A.RLT"}, "A.RLT"},
      {kTools[1], {"A.DAT"}, "A.DAT"},
      {kTools[2], {"-o", "OUT", "A.RLT"}, "A.RLT"},
      {kTools[3], {"-o", "OUT.pdf", "A.RLT"}, "A.RLT"},
      {kTools[3], {"-o", "OUT.pdf", input}, "OUT.pdf"},
      {kTools[2], {"-o", "OUT.xlsx", input}, "OUT.xlsx"},
  };
  for (const Run& run : runs) {
    const Program& p = run.program;
    SCOPED_TRACE(p.name + " " + run.args.back());
    fs::create_directories(gone);
    std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$0\" && rmdir \"$0\" && exec \"$@\"",
                                  gone.string(), p.path};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    const kv::test::ToolRun r = runTool({argv});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_THAT(r.err, StartsWith(p.name + "：无法确定 " + run.told +
                                  " 的完整路径（当前文件夹已不在或不能访问）："));
    EXPECT_EQ(r.err.find("filesystem"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(gone));
  }
  fs::remove(input);
}

TEST(ManualPages, InstalledWithTheUsageOfHelpAndTheVersion) {
  if (kv::test::commandOutput("command -v groff").empty()) GTEST_SKIP() << "groff is missing";
  std::string scratch = (fs::temp_directory_path() / "korvane_man.XXXXXX").string();
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
  const fs::path prefix = scratch;
  const kv::test::ToolRun install =
      runTool({{KORVANE_CMAKE, "--install", KORVANE_BUILD_DIR, "--prefix", prefix.string()}});
  ASSERT_EQ(install.code, 0) << install.err;

  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const fs::path page = prefix / "share/man/man1" / (p.name + ".1");
    ASSERT_TRUE(fs::is_regular_file(page));
    const std::string quoted = "'" + page.string() + "'";
    // Laid out as man lays it out, on lines long enough to hold a usage line.
    const std::string shown =
        kv::test::commandOutput("groff -k -man -Tutf8 -rLL=200n -P-cbou " + quoted + " 2>&1");
    EXPECT_THAT(shown, HasSubstr("SYNOPSIS"));
    EXPECT_THAT(shown, HasSubstr("Korvane " KORVANE_VERSION));
    const std::vector<std::string> usage = usageLines(runTool({{p.path, "--help"}}).out);
    ASSERT_EQ(usage.size(), 2u);
    for (const std::string& line : usage) EXPECT_THAT(shown, HasSubstr("       " + line + "\n"));
    // No undefined macro and nothing troff cannot set.
    EXPECT_EQ(kv::test::commandOutput("groff -k -man -Tutf8 -z -wmac " + quoted + " 2>&1"), "");
    if (!kv::test::commandOutput("command -v man").empty()) {
      EXPECT_EQ(kv::test::commandOutput("MANWIDTH=80 man -l " + quoted + " 2>&1 >/dev/null"), "");
    }
  }
  fs::remove_all(prefix);
}

}  // namespace
