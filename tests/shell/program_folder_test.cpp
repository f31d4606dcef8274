/*
 * Runs the choice of the program's working folder against a real temporary tree. The tests pin an
 * order of preference: the executable's folder if basic.dat lies there, else Korvane under the
 * data home, topped up with the defaults it lacks, else the installed defaults themselves. The
 * result carries the folder, which of the three it is, the files copied and the problems met, and
 * trouble is expected as an entry in problems rather than an exception. A later start is played by
 * calling locate again on the same tree. The path helpers are tested at the end without touching
 * the disk.
 */
#include "shell/program_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/deadline.h"

namespace kv::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, so comparing a
// copy with its default proves the copy exists only because the fixture's defaults are not empty.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates missing parent folders and replaces an existing file, so tests also use it to play the
// office's edits.
void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Installed defaults with a subfolder, an executable in <prefix>/bin with
// nothing beside it, and an empty data home.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; the remove_all below clears what an
    // aborted run with the same id may have left.
    root = fs::temp_directory_path() /
           ("korvane_pf_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    bin = root / "prefix" / "bin";
    defaults = root / "prefix" / "share" / "korvane" / "programdir";
    home = root / "home" / ".local" / "share";
    fs::create_directories(bin);
    fs::create_directories(home);
    put(defaults / "basic.dat", "\"院名\",\"静力触探成果图\"\r\n");
    put(defaults / "rjbasic.dat", "0.5,3000,0,0,0,0,0,0\r\n");
    put(defaults / "HD.DAT", "环刀\r\n1,40.1,60\r\n");
    put(defaults / "help" / "cpt.png", std::string("\x89PNG\r\n\x1a\n", 8));
  }
  void TearDown() override { fs::remove_all(root); }

  ProgramFolder locate() { return ProgramFolder::locate(bin, defaults, home); }

  // The other three paths lie under root, so removing root in TearDown clears everything a test
  // made.
  fs::path root, bin, defaults, home;
};

TEST_F(ProgramFolderTest, BuildTreeUsesTheExecutablesFolderAndCopiesNothing) {
  for (const char* name : {"basic.dat", "BASIC.DAT"}) {
    SCOPED_TRACE(name);
    // Leaves just one spelling in the folder for each round; put creates bin again. Without this,
    // the second round would still find basic.dat from the first.
    fs::remove_all(bin);
    put(bin / name, "x");
    const ProgramFolder pf = locate();
    EXPECT_EQ(pf.folder, bin);
    EXPECT_EQ(pf.source, ProgramFolder::Source::BuildTree);
    EXPECT_THAT(pf.copied, IsEmpty());
    EXPECT_THAT(pf.problems, IsEmpty());
    EXPECT_FALSE(fs::exists(home / "Korvane"));
  }
}

TEST_F(ProgramFolderTest, FirstStartCopiesEveryDefaultIntoTheUsersFolder) {
  const ProgramFolder pf = locate();
  const fs::path user = home / "Korvane";
  EXPECT_EQ(pf.folder, user);
  EXPECT_EQ(pf.source, ProgramFolder::Source::UserCopy);
  EXPECT_THAT(pf.problems, IsEmpty());
  // Copied paths are relative to the defaults folder, so a file in a subfolder keeps its folder
  // part.
  EXPECT_THAT(pf.copied, UnorderedElementsAre(fs::path("basic.dat"), fs::path("rjbasic.dat"),
                                              fs::path("HD.DAT"), fs::path("help/cpt.png")));
  for (const char* rel : {"basic.dat", "rjbasic.dat", "HD.DAT", "help/cpt.png"})
    EXPECT_EQ(slurp(user / rel), slurp(defaults / rel)) << rel;
  // Only the copies: no half-written leftovers beside them.
  int entries = 0;
  // The bool adds 1 for a regular file and 0 for a folder, so help itself is not counted and the
  // four defaults give 4.
  for (const auto& e : fs::recursive_directory_iterator(user)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 4);
}

TEST_F(ProgramFolderTest, LaterStartsKeepTheOfficesEditsAndRestoreOnlyMissingFiles) {
  // The first start, run only for the user folder it fills; the changes below then come between
  // two starts.
  locate();
  const fs::path user = home / "Korvane";
  put(user / "basic.dat", "edited by the office");
  fs::remove(user / "HD.DAT");
  // No default has this name, so it must be neither touched nor reported as copied.
  put(user / "LH.DAT", "the office's own library");

  const ProgramFolder pf = locate();
  EXPECT_EQ(pf.folder, user);
  EXPECT_THAT(pf.problems, IsEmpty());
  EXPECT_THAT(pf.copied, UnorderedElementsAre(fs::path("HD.DAT")));
  EXPECT_EQ(slurp(user / "basic.dat"), "edited by the office");
  EXPECT_EQ(slurp(user / "HD.DAT"), slurp(defaults / "HD.DAT"));
  EXPECT_EQ(slurp(user / "LH.DAT"), "the office's own library");
}

// The program finds its files without regard to letter case, so a default
// copied beside a renamed one would hide the office's file.
TEST_F(ProgramFolderTest, AFileOrFolderInAnotherLetterCaseCountsAsPresent) {
  const fs::path user = home / "Korvane";
  put(user / "BASIC.DAT", "edited");
  put(user / "hd.dat", "edited too");
  fs::create_directories(user / "Help");

  const ProgramFolder pf = locate();
  EXPECT_THAT(pf.problems, IsEmpty());
  // The copy goes into the existing Help and is reported under that spelling, although the default
  // lies in help.
  EXPECT_THAT(pf.copied, UnorderedElementsAre(fs::path("rjbasic.dat"), fs::path("Help/cpt.png")));
  // These three checks need a file system that tells letter case apart; elsewhere basic.dat would
  // resolve to BASIC.DAT and exist.
  EXPECT_FALSE(fs::exists(user / "basic.dat"));
  EXPECT_FALSE(fs::exists(user / "HD.DAT"));
  EXPECT_FALSE(fs::exists(user / "help"));
  EXPECT_EQ(slurp(user / "BASIC.DAT"), "edited");
  EXPECT_TRUE(fs::exists(user / "Help" / "cpt.png"));
}

TEST_F(ProgramFolderTest, CopiesOfReadOnlyDefaultsCanBeEdited) {
  // A copy that took over this mode would have no write permission for its owner, and the office
  // could not save its edits.
  fs::permissions(defaults / "basic.dat", fs::perms::owner_read | fs::perms::group_read);
  locate();
  const auto perms = fs::status(home / "Korvane" / "basic.dat").permissions();
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

// A full disk at first start: a file that does not fit is reported and
// nothing half-copied is left, hidden or not. A file size limit stands in for
// the full disk, in a child so the limit ends with it.
TEST_F(ProgramFolderTest, ACopyThatDoesNotFitLeavesNothingBehind) {
  // 10000 bytes exceed the 4096-byte limit set below, while the other defaults stay far under it,
  // so exactly one copy fails.
  put(defaults / "big.dat", std::string(10000, 'x'));
  // The child reports through its exit code, decoded in the ASSERT message below. SIGXFSZ must be
  // ignored first: by default it ends the process at the limit, whereas ignored it lets the write
  // fail with EFBIG, which locate can then report.
  const int code = kv::test::exitCodeWithin(std::chrono::seconds(20), [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const ProgramFolder pf = locate();
    if (pf.problems.size() != 1) return 1;
    const std::string& problem = pf.problems[0];
    const bool named = problem.find((defaults / "big.dat").string()) != std::string::npos &&
                       problem.ends_with("：文件超过允许的大小");
    return named ? 0 : 2;
  });
  ASSERT_EQ(code, 0) << "1: problems, 2: message, 3: no limit";
  std::vector<fs::path> left;
  // The iterator yields folders and hidden files too, so help is in the expected list and a
  // leftover temporary file under any name would fail the match.
  for (const auto& e : fs::recursive_directory_iterator(home / "Korvane"))
    left.push_back(fs::relative(e.path(), home / "Korvane"));
  EXPECT_THAT(
      left, UnorderedElementsAre(fs::path("basic.dat"), fs::path("rjbasic.dat"), fs::path("HD.DAT"),
                                 fs::path("help"), fs::path("help/cpt.png")));
}

TEST_F(ProgramFolderTest, UnusableDataHomeFallsBackToTheDefaultsAndSaysWhy) {
  // A regular file at this path keeps the folder from being created there, which forces the
  // fallback.
  put(home / "Korvane", "a file where the folder should be");
  const ProgramFolder pf = locate();
  EXPECT_EQ(pf.folder, defaults);
  EXPECT_EQ(pf.source, ProgramFolder::Source::InstalledDefaults);
  ASSERT_EQ(pf.problems.size(), 1u);
  EXPECT_THAT(pf.problems[0], HasSubstr((home / "Korvane").string()));
  // The message has to name both the folder that failed and the one used instead.
  EXPECT_THAT(pf.problems[0], HasSubstr(defaults.string()));
  EXPECT_THAT(pf.copied, IsEmpty());

  // An empty data home is what dataHome returns when neither variable gives a usable path, so this
  // case must end in the fallback as well.
  const ProgramFolder noHome = ProgramFolder::locate(bin, defaults, {});
  EXPECT_EQ(noHome.folder, defaults);
  EXPECT_EQ(noHome.source, ProgramFolder::Source::InstalledDefaults);
  EXPECT_EQ(noHome.problems.size(), 1u);
}

TEST_F(ProgramFolderTest, MissingDefaultsStillGiveTheUsersFolderWithAProblem) {
  put(home / "Korvane" / "basic.dat", "kept");
  // With nothing to copy from, the user's folder still wins over the missing defaults, and its
  // files stay as they were.
  fs::remove_all(defaults);
  const ProgramFolder pf = locate();
  EXPECT_EQ(pf.folder, home / "Korvane");
  EXPECT_EQ(pf.source, ProgramFolder::Source::UserCopy);
  ASSERT_EQ(pf.problems.size(), 1u);
  EXPECT_THAT(pf.problems[0], HasSubstr(defaults.string()));
  EXPECT_EQ(slurp(home / "Korvane" / "basic.dat"), "kept");
}

TEST_F(ProgramFolderTest, FindInFolderPrefersTheExactName) {
  put(root / "d" / "Korvane.htm", "exact");
  put(root / "d" / "KORVANE.HTM", "upper");
  EXPECT_EQ(findInFolder(root / "d", "Korvane.htm"), root / "d" / "Korvane.htm");
  // Neither file has exactly this name and both match when case is ignored. The expected answer is
  // fixed, so it must not depend on the order in which the directory lists its entries.
  EXPECT_EQ(findInFolder(root / "d", "korvane.htm"), root / "d" / "KORVANE.HTM");
  // The whole name must match; a mere prefix finds nothing. A missing folder, next, gives nullopt
  // instead of an exception.
  EXPECT_EQ(findInFolder(root / "d", "korvane.ht"), std::nullopt);
  EXPECT_EQ(findInFolder(root / "missing", "Korvane.htm"), std::nullopt);
}

// An empty or relative first value falls back to .local/share under the home folder, and an
// absolute one works even without a home. With neither, the result is an empty path, not a
// relative .local/share.
TEST(DataHome, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me"},
      {"", "/home/me", "/home/me/.local/share"},
      {nullptr, "/home/me", "/home/me/.local/share"},
      {"relative/dir", "/home/me", "/home/me/.local/share"},
      {"/data/me", nullptr, "/data/me"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // A std::string must not be built from a null pointer, so unset values get a placeholder in
    // the trace.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(dataHome(c.xdg, c.home), c.expected);
  }
}

TEST(InstalledDefaults, LieUnderTheDataFolderOfTheInstallPrefix) {
  // The last part of the executable's folder gives way to the data folder, share unless a second
  // argument names another: /opt/k/bin with data becomes /opt/k/data, then korvane/programdir
  // follows.
  EXPECT_EQ(installedDefaults("/usr/local/bin"), fs::path("/usr/local/share/korvane/programdir"));
  EXPECT_EQ(installedDefaults("/opt/k/bin", "data"), fs::path("/opt/k/data/korvane/programdir"));
}

}  // namespace
}  // namespace kv::shell
