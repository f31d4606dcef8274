// Every writer as the user meets it, through its window command, under what a
// disk, the system or another program can put in its way: the file keeps what
// it held, no part of the record is left, another program's record stays
// whole, and the message names the file and says what was not written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cpt/controls.h"
#include "cpt/window.h"
#include "shell/program_folder.h"
#include "soillab/controls.h"
#include "soillab/window.h"
#include "support/deadline.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "textio/append_seam.h"
#include "textio/textfile.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void putBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// What a folder holds: every entry by its path inside it, a file with its
// bytes (a large one by its length and hash, to keep a failure readable), a
// folder as "<folder>". Nothing at all when the folder is gone.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  if (!fs::is_directory(dir)) return s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string held = e.is_directory() ? "<folder>" : bytesOf(e.path());
    if (held.size() > 8192)
      held = "<" + std::to_string(held.size()) + " bytes, hash " +
             std::to_string(std::hash<std::string>()(held)) + ">";
    s[fs::relative(e.path(), dir).string()] = held;
  }
  return s;
}

// A folder of its own for each case, taken down with everything mounted in it.
struct Scratch {
  Scratch() {
    char tmpl[] = "/tmp/korvane_faults_XXXXXX";
    if (::mkdtemp(tmpl)) root = tmpl;
  }
  ~Scratch() {
    for (const fs::path& m : mounts) ::umount2(m.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::vector<fs::path> mounts;
};

// Mounts a small file system on `at` and fills it: only the slack in the last
// block of the files it holds is left.
void mountFull(Scratch& s, const fs::path& at, const char* size) {
  const fs::path aside = at.string() + ".aside";
  fs::rename(at, aside);
  fs::create_directory(at);
  ASSERT_EQ(::mount("tmpfs", at.c_str(), "tmpfs", 0, size), 0) << std::strerror(errno);
  s.mounts.push_back(at);
  fs::copy(aside, at, fs::copy_options::recursive);
  fs::remove_all(aside);
  const int fd = ::open((at / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  const std::string chunk(65536, '#');
  for (std::size_t n = chunk.size(); n > 0; n /= 2)
    while (::write(fd, chunk.data(), n) == static_cast<ssize_t>(n)) {
    }
  ::close(fd);
}

// Gives a file earlier lines of the office in front, so that `slack` bytes
// are left in its last block of 4096.
void leaveSlack(const fs::path& p, std::size_t slack) {
  const std::string bytes = bytesOf(p);
  std::size_t pad = (2 * 4096 - slack - bytes.size() % 4096) % 4096;
  if (pad < 2) pad += 4096;
  putBytes(p, std::string(pad - 2, '-') + "\r\n" + bytes);
}

// Hands a folder and all it holds to the unprivileged user, so that only the
// permission bits a case sets stand in its way.
void handToNobody(const fs::path& dir) {
  ASSERT_EQ(::lchown(dir.c_str(), kNobody, kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(dir))
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
}

// Where a command runs: here, or in a child under a file size limit or as an
// unprivileged user (as root, permissions would not apply).
enum class Runs { Here, SizeLimited, Unprivileged };

// Runs `command` where asked and gives what it returns: the texts the user
// was shown.
std::vector<std::string> runCommand(Runs runs, rlim_t sizeLimit,
                                    const std::function<std::vector<std::string>()>& command) {
  if (runs == Runs::Here) return command();
  int fds[2];
  if (::pipe(fds) != 0) return {"(no pipe)"};
  const int code = test::exitCodeWithin(std::chrono::seconds(10), [&] {
    ::close(fds[0]);
    if (runs == Runs::SizeLimited) {
      // As in a program just started: the writer itself must keep the limit
      // from ending the process.
      ::signal(SIGXFSZ, SIG_DFL);
      const struct rlimit limit = {sizeLimit, sizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    } else if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      return 4;
    }
    std::string said;
    for (const std::string& text : command()) said += text + '\0';
    return ::write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 5;
  });
  ::close(fds[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, n);
  ::close(fds[0]);
  EXPECT_EQ(code, 0) << "-1: blocked, -2: killed, 3: limit, 4: user, 5: pipe, 99: exception";
  std::vector<std::string> texts;
  for (std::size_t at = 0, end; (end = said.find('\0', at)) != std::string::npos; at = end + 1)
    texts.push_back(said.substr(at, end - at));
  return texts;
}

// The name a descriptor was opened under, to fault the writes of one file.
std::string openedName(int fd) {
  char name[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
  return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string();
}

ssize_t failWith(int err) {
  errno = err;
  return -1;
}

// ------------------------------------------------------------ the appenders

// A window with its data read, in a program folder whose subfolder out/
// takes what the window writes.
class Session {
 public:
  explicit Session(const fs::path& folder) : out(folder / "out") { fs::create_directory(out); }
  virtual ~Session() = default;
  // Runs the command that appends one record to `file` (failing: the message
  // it must show is scripted) and gives the messages the command showed.
  virtual std::vector<std::string> write(const std::string& file, bool failing) = 0;
  // The files one command appends to, in the order it writes them.
  virtual std::vector<std::string> files(const std::string& file) const { return {file}; }
  // What the user is told when files[failed] took nothing, for `cause`.
  virtual std::string told(const std::vector<std::string>& files, std::size_t failed,
                           const std::string& cause) const = 0;

  const fs::path out;
  std::string first, fresh;  // the name written to, and a name not yet used

 protected:
  // Messages shown by the prompts from `mark` on.
  std::vector<std::string> messagesFrom(std::size_t mark) const {
    std::vector<std::string> texts;
    for (std::size_t i = mark; i < d.shown.size(); ++i)
      if (d.shown[i].kind == ShownPrompt::Kind::Message) texts.push_back(d.shown[i].text);
    return texts;
  }
  ScriptedDialogs d;
};

// The CPT window with the example data file's first hole calculated.
class CptSession : public Session {
 public:
  explicit CptSession(const fs::path& folder) : Session(folder) {
    fs::copy_file(fs::path(KORVANE_PROGRAMDIR) / "basic.dat", folder / "basic.dat");
    fs::copy_file(fs::path(KORVANE_EXAMPLES_DIR) / "CPT-SAMPLE.DAT", folder / "CPT.DAT");
    w = std::make_unique<cpt::CptWindow>(d, screen, printer, folder.string());
    w->load();
    w->form().click(cpt::ctl::cmdinit_data);
    d.open((folder / "CPT.DAT").string());
    w->form().click(cpt::ctl::cmdopenfile);
  }

 protected:
  // "写文件出错" names the file; `what` is what was not written.
  static std::string writeFailed(const std::string& file, const std::string& what,
                                 const std::string& cause) {
    return "写文件出错：" + file + "\r\r" + what + "未写入，文件原有内容未受影响。\r" + cause;
  }
  RecordingCanvas screen, printer;
  std::unique_ptr<cpt::CptWindow> w;
};

// "保存结果到文件" in data-file mode.
class ResultFile : public CptSession {
 public:
  static constexpr std::size_t kFiles = 1;
  explicit ResultFile(const fs::path& folder) : CptSession(folder) {
    first = (out / "R.RLT").string();
    fresh = (out / "N.RLT").string();
    d.input("1").input("1,6");
    w->form().click(cpt::ctl::cmdBegin_calculate);
  }
  std::vector<std::string> write(const std::string& file, bool failing) override {
    d.save(file);
    if (failing) d.message();
    const std::size_t mark = d.shown.size();
    w->form().click(cpt::ctl::cmdnext);
    return messagesFrom(mark);
  }
  std::string told(const std::vector<std::string>& files, std::size_t failed,
                   const std::string& cause) const override {
    return writeFailed(files[failed], "本孔的结果", cause);
  }
};

// The summary table: switched on by a click on its frame, a line for every
// hole calculated.
class SummaryTable : public CptSession {
 public:
  static constexpr std::size_t kFiles = 1;
  explicit SummaryTable(const fs::path& folder) : CptSession(folder) {
    first = (out / "S.TXT").string();
    fresh = (out / "N.TXT").string();
  }
  std::vector<std::string> write(const std::string& file, bool failing) override {
    if (file != named_) {
      d.input(file).message(Answer::Yes);
      w->form().click(cpt::ctl::Frame1);
      named_ = file;
    }
    d.input("1").input("1,6");
    if (failing) d.message();
    const std::size_t mark = d.shown.size();
    w->form().click(cpt::ctl::cmdBegin_calculate);
    return messagesFrom(mark);
  }
  std::string told(const std::vector<std::string>& files, std::size_t failed,
                   const std::string& cause) const override {
    return writeFailed(files[failed], "本孔的汇总表行", cause);
  }

 private:
  std::string named_;
};

// "存入文件" of the soil window: the summary CSV, then its report.
class SoilSave : public Session {
 public:
  static constexpr std::size_t kFiles = 2;
  explicit SoilSave(const fs::path& folder) : Session(folder) {
    for (const char* lib : {"BZP.DAT", "HD.DAT", "LH.DAT"})
      fs::copy_file(fs::path(KORVANE_PROGRAMDIR) / lib, folder / lib);
    fs::copy_file(fs::path(KORVANE_EXAMPLES_DIR) / "SOIL-SAMPLE.DAT", folder / "SOIL.DAT");
    first = (out / "a.csv").string();
    fresh = (out / "b.csv").string();
    w = std::make_unique<soil::SoilWindow>(d, background, folder.string());
    w->load();
    w->form().click(soil::ctl::cmdmain_init);
    w->form().click(soil::ctl::cmdinit_ok);
    d.open((folder / "SOIL.DAT").string());
    w->form().click(soil::ctl::cmdmain_openfile);
  }
  std::vector<std::string> write(const std::string& file, bool failing) override {
    w->form().click(soil::ctl::cmdmain_calculate);
    d.open(file);
    if (failing) d.message();
    const std::size_t mark = d.shown.size();
    w->form().click(soil::ctl::cmdsavetofile);
    return messagesFrom(mark);
  }
  std::vector<std::string> files(const std::string& file) const override {
    return {file, soil::SoilWindow::reportName(file)};
  }
  std::string told(const std::vector<std::string>& files, std::size_t failed,
                   const std::string& cause) const override {
    const std::string kept =
        "本样品未存入，仍留在“校验结果”中：排除原因后可再按“存入文件”，或按“不存盘”放弃。";
    if (failed == 0)
      return "无法写入汇总文件 " + files[0] + "：" + cause + "。\n计算书也未写入，" + kept;
    return "无法写入计算书 " + files[1] + "：" + cause + "。\n汇总文件 " + files[0] +
           " 中刚写入的内容已撤除，" + kept;
  }

 private:
  RecordingCanvas background{Unit::Twips, 9.75};
  std::unique_ptr<soil::SoilWindow> w;
};

// What a fault has to work with: the files the failing command writes, the
// one of them that is to fail, and what the fault leaves for the checks.
struct Stage {
  Scratch& scratch;
  fs::path out;
  std::vector<std::string> files;
  std::size_t failing = 0;
  std::string other;  // a record another program appended meanwhile
  rlim_t sizeLimit = RLIM_INFINITY;
  const std::string& target() const { return files[failing]; }
};

struct AppendFault {
  const char* name;
  Runs runs;
  bool needsRoot;
  bool freshFile;    // the failing command names a file not written before
  bool wholeFolder;  // hits every file of the folder: only the first can fail
  std::string cause;
  std::function<void(Stage&)> arrange;
};

// Appends through a descriptor of its own, as another program would.
void appendOther(const std::string& p, const std::string& bytes) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) return;
  // A record the other program did not get whole shows in the bytes checked.
  [[maybe_unused]] const ssize_t w = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

// The seam's write for the failing file: `step` gets the call's number
// (1-based); every other file is written as usual.
void faultWrites(const Stage& s, std::function<ssize_t(int, int, const void*, std::size_t)> step) {
  appendSeam().write = [target = s.target(), step, calls = 0](int fd, const void* data,
                                                              std::size_t size) mutable {
    if (openedName(fd) != target) return ::write(fd, data, size);
    return step(++calls, fd, data, size);
  };
}

const std::vector<AppendFault>& appendFaults() {
  static const std::vector<AppendFault> faults = {
      {"a full device", Runs::Here, true, false, false, "追加写入失败：磁盘空间不足",
       [](Stage& s) {
         for (const std::string& f : s.files) leaveSlack(f, f == s.target() ? 5 : 4000);
         mountFull(s.scratch, s.out, "size=1m");
       }},
      {"a file size limit", Runs::SizeLimited, false, false, false,
       "追加写入失败：文件超过允许的大小",
       [](Stage& s) { s.sizeLimit = fs::file_size(s.target()) + 5; }},
      {"a read-only file", Runs::Unprivileged, true, false, false,
       "无法打开文件追加写入：没有访问权限",
       [](Stage& s) {
         handToNobody(s.scratch.root);
         fs::permissions(s.target(),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      // A file already there takes the record in a read-only folder; a new
      // one cannot be made. Those written before the failing one are there.
      {"a read-only folder", Runs::Unprivileged, true, true, false,
       "无法打开文件追加写入：没有访问权限",
       [](Stage& s) {
         for (std::size_t i = 0; i < s.failing; ++i) putBytes(s.files[i], "");
         handToNobody(s.scratch.root);
         fs::permissions(s.out, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"the folder removed between two appends", Runs::Here, false, false, true,
       "无法打开文件追加写入：文件或文件夹不存在", [](Stage& s) { fs::remove_all(s.out); }},
      {"the file replaced by a folder", Runs::Here, false, false, false,
       "无法打开文件追加写入：这是一个文件夹",
       [](Stage& s) {
         fs::remove(s.target());
         fs::create_directory(s.target());
       }},
      // Another program appends before our first bytes, and our next write
      // finds the disk full: ours go, the other's record stays.
      {"a second writer appending meanwhile", Runs::Here, false, false, false,
       "追加写入失败：磁盘空间不足",
       [](Stage& s) {
         s.other = utf8ToGbk("\"另一个程序的记录\"\r\n");
         faultWrites(s, [target = s.target(), other = s.other](int call, int fd, const void* data,
                                                               std::size_t) {
           if (call > 1) return failWith(ENOSPC);
           appendOther(target, other);
           return ::write(fd, data, 10);
         });
       }},
      {"an injected short write", Runs::Here, false, false, false, "追加写入失败：读写设备出错",
       [](Stage& s) {
         faultWrites(s, [](int call, int fd, const void* data, std::size_t) {
           return call <= 2 ? ::write(fd, data, 10) : failWith(EIO);
         });
       }},
  };
  return faults;
}

// One writer under every fault: a first record written as usual, then the
// fault, then the command again.
template <class Writer>
void underEveryFault() {
  std::vector<std::string> skipped;
  for (const AppendFault& fault : appendFaults()) {
    if (fault.needsRoot && ::geteuid() != 0) {
      skipped.push_back(fault.name);
      continue;
    }
    for (std::size_t failing = 0; failing < Writer::kFiles; ++failing) {
      if (fault.wholeFolder && failing > 0) continue;
      SCOPED_TRACE(std::string(fault.name) + ", file " + std::to_string(failing + 1));
      Scratch each;
      ASSERT_FALSE(each.root.empty());
      Writer w(each.root);
      ASSERT_EQ(w.write(w.first, false), std::vector<std::string>{}) << "the first record";
      const std::string file = fault.freshFile ? w.fresh : w.first;
      Stage stage{each, w.out, w.files(file), failing};
      fault.arrange(stage);
      Snapshot expected = snapshot(w.out);
      if (!stage.other.empty())
        expected[fs::relative(stage.target(), w.out).string()] += stage.other;

      const std::vector<std::string> said =
          runCommand(fault.runs, stage.sizeLimit, [&] { return w.write(file, true); });
      appendSeam() = AppendSeam();
      EXPECT_EQ(said, std::vector<std::string>{w.told(stage.files, failing, fault.cause)});
      EXPECT_EQ(snapshot(w.out), expected);
    }
  }
  if (!skipped.empty())
    GTEST_SKIP() << "mounting a file system and dropping to an unprivileged user need root; "
                    "not run: "
                 << ::testing::PrintToString(skipped);
}

TEST(WritersUnderFaults, CptResultFile) {
  underEveryFault<ResultFile>();
}

TEST(WritersUnderFaults, CptSummaryTable) {
  underEveryFault<SummaryTable>();
}

TEST(WritersUnderFaults, SoilSummaryAndReport) {
  underEveryFault<SoilSave>();
}

// Runs `body` in `n` processes that all start it at the same moment; gives
// how many of them did not return 0 within a minute. The processes are
// forked from this thread alone: a fork while another thread holds the
// allocator's lock would leave the child waiting on it for ever.
int failuresAtOnce(int n, const std::function<int()>& body) {
  int gate[2];
  if (::pipe(gate) != 0) return n;
  std::vector<pid_t> children;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = test::forkRunning([&] {
      ::close(gate[1]);
      char c;
      // Returns when the parent lets go of the gate's other end.
      [[maybe_unused]] const ssize_t opened = ::read(gate[0], &c, 1);
      return body();
    });
    if (pid > 0) children.push_back(pid);
  }
  ::close(gate[1]);
  int failed = n - static_cast<int>(children.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (const pid_t pid : children)
    if (test::exitCodeBy(pid, deadline) != 0) ++failed;
  ::close(gate[0]);
  return failed;
}

// Saves of several programs into one new file, started at the same moment:
// the file starts with one heading, then every program's record whole.
template <class Writer>
void saversAtOnce() {
  constexpr int kSavers = 4, kRounds = 25;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Scratch each;
    ASSERT_FALSE(each.root.empty());
    Writer w(each.root);
    // What one save gives a new file, and what it adds to a file with lines.
    const std::string lined = (w.out / "lined").string();
    for (const std::string& f : w.files(lined)) putBytes(f, "-\r\n");
    for (const std::string& into : {w.first, lined})
      ASSERT_EQ(failuresAtOnce(1, [&] { return w.write(into, false).empty() ? 0 : 1; }), 0);

    EXPECT_EQ(failuresAtOnce(kSavers, [&] { return w.write(w.fresh, false).empty() ? 0 : 1; }), 0);
    const std::vector<std::string> once = w.files(w.first), added = w.files(lined),
                                   racy = w.files(w.fresh);
    for (std::size_t k = 0; k < racy.size(); ++k) {
      std::string expected = bytesOf(once[k]);
      for (int i = 1; i < kSavers; ++i) expected += bytesOf(added[k]).substr(3);
      EXPECT_EQ(bytesOf(racy[k]), expected) << racy[k];
    }
  }
}

TEST(WritersAtOnce, CptResultFile) {
  saversAtOnce<ResultFile>();
}

TEST(WritersAtOnce, SoilSummaryAndReport) {
  saversAtOnce<SoilSave>();
}

// ------------------------------------------------------------ the program folder

// The installed defaults in `root`, an executable's folder with nothing beside
// it and an empty data home: a first start copies every default.
struct Install {
  explicit Install(const fs::path& root)
      : bin(root / "prefix" / "bin"),
        defaults(root / "prefix" / "share" / "korvane" / "programdir"),
        home(root / "home"),
        user(home / "Korvane") {
    fs::create_directories(bin);
    fs::create_directories(home);
    fs::create_directories(defaults.parent_path());
    fs::copy(KORVANE_PROGRAMDIR, defaults, fs::copy_options::recursive);
  }
  shell::ProgramFolder locate() const { return shell::ProgramFolder::locate(bin, defaults, home); }
  std::string notCopied(const std::string& name, const std::string& cause) const {
    return "无法复制 " + (defaults / name).string() + " 到 " + (user / name).string() + "：" +
           cause;
  }
  const fs::path bin, defaults, home, user;
  // What another program put into the user folder while the start ran.
  Snapshot placed;
  std::thread meanwhile;
  std::shared_ptr<std::atomic<bool>> caughtInTheCopy = std::make_shared<std::atomic<bool>>(false);
};

// Another program (a second start, the office's editor) saves `bytes` under a
// default's name while the start is copying that default: a lease on the
// default holds the start in its open of the default until then.
void placeMeanwhile(Install& in, const std::string& name, const std::string& bytes) {
  ::signal(SIGIO, SIG_IGN);  // the lease holder is told by SIGIO; the polling below suffices
  const int fd = ::open((in.defaults / name).c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fcntl(fd, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
  in.placed[name] = bytes;
  in.meanwhile = std::thread([fd, to = in.user / name, bytes, caught = in.caughtInTheCopy] {
    // A lease being broken no longer reads as a write lease.
    for (int i = 0; i < 2000 && ::fcntl(fd, F_GETLEASE) == F_WRLCK; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *caught = ::fcntl(fd, F_GETLEASE) != F_WRLCK;
    putBytes(to, bytes);
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
  });
}

struct FolderFault {
  const char* name;
  Runs runs;
  bool needsRoot;
  rlim_t sizeLimit;
  std::function<void(Install&, Scratch&)> arrange;
  // The defaults left without a copy, and what the start tells the user.
  std::vector<std::string> notCopied;
  std::function<std::vector<std::string>(const Install&)> problems;
};

// The problems of a start, run where the fault asks.
std::vector<std::string> startProblems(const Install& in, Runs runs, rlim_t sizeLimit) {
  return runCommand(runs, sizeLimit, [&] { return in.locate().problems; });
}

TEST(WritersUnderFaults, ProgramFolderCopies) {
  const auto none = [](const Install&) { return std::vector<std::string>{}; };
  // The launcher's picture at twice its size is the last default copied; the
  // build draws it where it builds the program.
  const std::string largest = "splash@2x.png";
  // The largest default, and a file size limit that only it exceeds.
  std::string biggest;
  std::uintmax_t biggestSize = 0, nextSize = 0;
  for (const auto& e : fs::recursive_directory_iterator(KORVANE_PROGRAMDIR)) {
    if (!e.is_regular_file()) continue;
    const std::uintmax_t size = e.file_size();
    if (size > biggestSize) {
      nextSize = biggestSize;
      biggestSize = size;
      biggest = fs::relative(e.path(), KORVANE_PROGRAMDIR).string();
    } else if (size > nextSize) {
      nextSize = size;
    }
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KORVANE_PROGRAMDIR))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  const FolderFault faults[] = {
      {"a full device",
       Runs::Here,
       true,
       RLIM_INFINITY,
       [&](Install& in, Scratch& s) {
         mountFull(s, in.home, "size=1m");
         // Room for every default before the last one copied, and for half of it.
         const auto pages = [](std::uintmax_t bytes) { return (bytes + 4095) / 4096; };
         std::uintmax_t before = 0;
         for (const auto& e : fs::recursive_directory_iterator(in.defaults))
           if (e.is_regular_file() && e.path().filename() != largest)
             before += pages(e.file_size());
         const std::uintmax_t room = before + pages(fs::file_size(in.defaults / largest)) / 2;
         const fs::path filler = in.home / ".filler";
         fs::resize_file(filler, fs::file_size(filler) - room * 4096);
       },
       {largest},
       [&](const Install& in) {
         return std::vector<std::string>{in.notCopied(largest, "磁盘空间不足")};
       }},
      {"a file size limit",
       Runs::SizeLimited,
       false,
       static_cast<rlim_t>(nextSize + 1),
       [](Install&, Scratch&) {},
       {biggest},
       [&](const Install& in) {
         return std::vector<std::string>{in.notCopied(biggest, "文件超过允许的大小")};
       }},
      // The office's own read-only copy is kept as it is.
      {"a read-only file",
       Runs::Unprivileged,
       true,
       RLIM_INFINITY,
       [](Install& in, Scratch& s) {
         fs::create_directory(in.user);
         putBytes(in.user / "basic.dat", "the office's own\r\n");
         handToNobody(s.root);
         fs::permissions(in.user / "basic.dat", fs::perms::owner_read);
       },
       {},
       none},
      {"a read-only folder", Runs::Unprivileged, true, RLIM_INFINITY,
       [](Install& in, Scratch& s) {
         fs::create_directory(in.user);
         handToNobody(s.root);
         fs::permissions(in.user, fs::perms::owner_read | fs::perms::owner_exec);
       },
       names,
       [&](const Install& in) {
         std::vector<std::string> said;
         for (const std::string& name : names)
           said.push_back(name == "help"
                              ? "无法建立文件夹 " + (in.user / name).string() + "：没有访问权限"
                              : in.notCopied(name, "没有访问权限"));
         return said;
       }},
      {"the folder removed between two starts",
       Runs::Here,
       false,
       RLIM_INFINITY,
       [](Install& in, Scratch&) {
         in.locate();
         fs::remove_all(in.user);
       },
       {},
       none},
      // The other program's file is kept: the copy never replaces a file.
      {"a second writer saving the file meanwhile",
       Runs::Here,
       false,
       RLIM_INFINITY,
       [](Install& in, Scratch&) { placeMeanwhile(in, "basic.dat", "the office's own\r\n"); },
       {"basic.dat"},
       none},
      {"a folder in place of a default file",
       Runs::Here,
       false,
       RLIM_INFINITY,
       [](Install& in, Scratch&) { fs::create_directories(in.user / "basic.dat"); },
       {"basic.dat"},
       [](const Install& in) {
         return std::vector<std::string>{(in.user / "basic.dat").string() +
                                         " 是文件夹，默认文件未复制"};
       }},
  };
  std::vector<std::string> skipped;
  for (const FolderFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    if (fault.needsRoot && ::geteuid() != 0) {
      skipped.push_back(fault.name);
      continue;
    }
    if (!fault.notCopied.empty() && fault.notCopied[0] == largest &&
        !fs::exists(fs::path(KORVANE_PROGRAMDIR) / largest)) {
      skipped.push_back(std::string(fault.name) +
                        " (the launcher's pictures are drawn only where "
                        "the program is built)");
      continue;
    }
    Scratch scratch;
    ASSERT_FALSE(scratch.root.empty());
    Install in(scratch.root);
    // What the user folder holds after the start: what it held, and a whole
    // copy of every default but those the fault kept out.
    Snapshot expected = snapshot(in.defaults);
    fault.arrange(in, scratch);
    for (const std::string& name : fault.notCopied) {
      const std::string below = name + "/";
      std::erase_if(expected,
                    [&](const auto& e) { return e.first == name || e.first.starts_with(below); });
    }
    for (const auto& [rel, bytes] : snapshot(in.user)) expected[rel] = bytes;
    for (const auto& [rel, bytes] : in.placed) expected[rel] = bytes;

    EXPECT_EQ(startProblems(in, fault.runs, fault.sizeLimit), fault.problems(in));
    if (in.meanwhile.joinable()) {
      in.meanwhile.join();
      EXPECT_TRUE(*in.caughtInTheCopy) << "the other program saved before the copy began";
    }
    EXPECT_EQ(snapshot(in.user), expected);
  }
  if (!skipped.empty())
    GTEST_SKIP() << "not run (mounting a file system and dropping to an unprivileged user need "
                    "root): "
                 << ::testing::PrintToString(skipped);
}

// First starts of several programs at once (a batch run on a new account):
// each finds or makes every copy, none reports a problem, and the folder
// holds each default once and whole.
TEST(WritersAtOnce, ProgramFolderFirstStarts) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Scratch scratch;
    ASSERT_FALSE(scratch.root.empty());
    Install in(scratch.root);
    EXPECT_EQ(failuresAtOnce(5,
                             [&] {
                               const auto problems = in.locate().problems;
                               for (const std::string& p : problems)
                                 std::fprintf(stderr, "%s\n", p.c_str());
                               return problems.empty() ? 0 : 1;
                             }),
              0);
    EXPECT_EQ(snapshot(in.user), snapshot(in.defaults));
  }
}

}  // namespace
}  // namespace kv
