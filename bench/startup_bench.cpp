// Start-up: the program started as korvane starts it, up to the launcher's
// first paint, against a bare Qt Widgets window of the same size that ends at
// its first paint. Every start is a process of its own; the figures are the
// whole process's wall time and peak resident memory (from wait4).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "qtui/fonts.h"
#include "qtui/lazy_printer.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_dialogs.h"
#include "qtui/translations.h"

namespace {

// Resident kB by what is mapped: each file by its name ([heap], [anon] for
// memory no file backs), as /proc/self/smaps counts it.
std::map<std::string, long> residentByMapping() {
  std::map<std::string, long> kb;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, name;
  while (std::getline(smaps, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      kb[name] += std::atol(line.c_str() + 4);
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
               line.find(':') > line.find(' ')) {
      // "start-end perms offset dev inode [path]"
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode, path;
      fields >> range >> perms >> offset >> dev >> inode >> path;
      name = path.empty()     ? "[anon]"
             : path[0] == '/' ? std::filesystem::path(path).filename().string()
                              : path;
    }
  }
  return kb;
}

// The process's own peak resident memory so far (VmHWM), in kB.
long ownPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Ends the event loop once a window has painted; with the breakdown asked
// for, first prints what is resident then (its children painted too).
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
        !ending_) {
      ending_ = true;
      QMetaObject::invokeMethod(
          qApp,
          [] {
            if (std::getenv("KORVANE_BENCH_BREAKDOWN"))
              for (const auto& [name, kb] : residentByMapping())
                std::printf("%ld %s\n", kb, name.c_str());
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool ending_ = false;
};

// The launcher's start as main() makes it: translations, fonts, the printer
// left to its first use, the windows, the launcher shown.
int launcher(int argc, char** argv, const std::string& programDir) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  kv::qtui::installTranslations(app);
  kv::qtui::installFontSubstitutions();
  kv::qtui::LazyPrinter printer;
  kv::qtui::PrinterCanvas printerCanvas(printer);
  kv::qtui::QtDialogs dialogs(printer, &printerCanvas);
  kv::app::App windows(programDir, dialogs, printerCanvas);
  FirstPaint paint;
  app.installEventFilter(&paint);
  windows.showLauncher();
  const int rc = app.exec();
  std::printf("hwm %ld\n", ownPeakKiB());
  std::printf("size %d %d\n", windows.launcherView()->width(), windows.launcherView()->height());
  return rc;
}

// A bare window; with text, one label of the launcher's caption, which
// brings in the Chinese fonts that any window of the program needs; with
// Latin text, one label of as many Latin letters, which needs no CJK font.
int bare(int argc, char** argv, int width, int height, const QString& caption) {
  QApplication app(argc, argv);
  QLabel w(caption);
  w.resize(width, height);
  FirstPaint paint;
  app.installEventFilter(&paint);
  w.show();
  const int rc = app.exec();
  std::printf("hwm %ld\n", ownPeakKiB());
  return rc;
}

struct Start {
  double ms = 0;
  double peakMiB = 0;
  double hwmMiB = 0;  // as the process itself read it after its first paint
};

Start run(const char* self, const std::vector<std::string>& args, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self, argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[128];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    out->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  Start s;
  s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  s.peakMiB = static_cast<double>(use.ru_maxrss) / 1024;
  if (const size_t at = out->rfind("hwm "); at != std::string::npos)
    s.hwmMiB = std::atof(out->c_str() + at + 4) / 1024;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "start %s failed\n", args.front().c_str());
    std::exit(1);
  }
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One start of each with what is resident at its first paint printed by
// mapping: the mappings that differ by 64 kB or more, largest first by the
// last start's excess over the first's, and the rest summed.
void printBreakdown(const char* self, const std::vector<std::vector<std::string>>& starts) {
  setenv("KORVANE_BENCH_BREAKDOWN", "1", 1);
  std::vector<std::map<std::string, long>> kb;
  for (const std::vector<std::string>& args : starts) {
    std::string out;
    run(self, args, &out);
    std::map<std::string, long>& m = kb.emplace_back();
    std::istringstream lines(out);
    long k = 0;
    std::string name;
    while (lines >> k && std::getline(lines >> std::ws, name)) m[name] += k;
  }
  std::set<std::string> names;
  for (const auto& m : kb)
    for (const auto& [name, k] : m) names.insert(name);
  std::vector<std::pair<long, std::string>> rows;
  std::vector<long> rest(kb.size()), total(kb.size());
  for (const std::string& name : names) {
    long lo = 0, hi = 0;
    for (size_t i = 0; i < kb.size(); ++i) {
      const long k = kb[i][name];
      lo = i == 0 ? k : std::min(lo, k), hi = std::max(hi, k);
      total[i] += k;
    }
    if (hi - lo >= 64) {
      rows.emplace_back(kb.back()[name] - kb.front()[name], name);
    } else {
      for (size_t i = 0; i < kb.size(); ++i) rest[i] += kb[i][name];
    }
  }
  std::sort(rows.rbegin(), rows.rend());
  std::printf("resident kB at the first paint\n%-36s", "");
  for (const auto& args : starts) std::printf(" %10s", args.front().c_str() + 2);
  std::printf("\n");
  for (const auto& [excess, name] : rows) {
    std::printf("%-36.36s", name.c_str());
    for (auto& m : kb) std::printf(" %10ld", m[name]);
    std::printf("\n");
  }
  std::printf("%-36s", "(the same in each, within 64 kB)");
  for (long k : rest) std::printf(" %10ld", k);
  std::printf("\n%-36s", "total");
  for (long k : total) std::printf(" %10ld", k);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--launcher") return launcher(1, argv, argv[2]);
  if (argc == 4) {
    const std::string kind = argv[1];
    const QString caption = kind == "--text"    ? QStringLiteral("静力触探综合成果整理")
                            : kind == "--latin" ? QStringLiteral("Cone penetration results")
                                                : QString();
    if (kind == "--bare" || kind == "--text" || kind == "--latin")
      return bare(1, argv, std::atoi(argv[2]), std::atoi(argv[3]), caption);
  }
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool breakdown = argc > 1 && std::string(argv[1]) == "breakdown";
  const int runs = argc > 1 && !breakdown ? std::atoi(argv[1]) : 15;
  const std::string programDir = KORVANE_PROGRAMDIR;
  std::string size;
  run(argv[0], {"--launcher", programDir}, &size);  // warms the caches; gives the size
  int width = 0, height = 0;
  std::sscanf(size.c_str() + size.find("size "), "size %d %d", &width, &height);
  if (breakdown) {
    printBreakdown(argv[0], {{"--bare", std::to_string(width), std::to_string(height)},
                             {"--text", std::to_string(width), std::to_string(height)},
                             {"--launcher", programDir}});
    return 0;
  }
  std::vector<double> lt, lm, lh, bt, bm, bh, tt, tm, th, at, am, ah;
  for (int i = 0; i < runs; ++i) {
    std::string lo, bo, to, ao;
    const Start l = run(argv[0], {"--launcher", programDir}, &lo);
    const Start b = run(argv[0], {"--bare", std::to_string(width), std::to_string(height)}, &bo);
    const Start t = run(argv[0], {"--text", std::to_string(width), std::to_string(height)}, &to);
    const Start a = run(argv[0], {"--latin", std::to_string(width), std::to_string(height)}, &ao);
    lt.push_back(l.ms), lm.push_back(l.peakMiB), lh.push_back(l.hwmMiB);
    bt.push_back(b.ms), bm.push_back(b.peakMiB), bh.push_back(b.hwmMiB);
    tt.push_back(t.ms), tm.push_back(t.peakMiB), th.push_back(t.hwmMiB);
    at.push_back(a.ms), am.push_back(a.peakMiB), ah.push_back(a.hwmMiB);
  }
  std::printf("window %d x %d, %d starts each, medians (platform %s)\n", width, height, runs,
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
  // Every desktop runs a session bus, and Qt talks to it at start-up (the
  // accessibility bus, the platform theme): without one the figures are not
  // a desktop's.
  std::printf("session bus: %s\n", std::getenv("DBUS_SESSION_BUS_ADDRESS")
                                       ? "yes"
                                       : "none (run the bench under dbus-run-session)");
  // The peak is wait4's, over the whole process; VmHWM is the child's own
  // figure read after its first paint. The two disagree by up to 1 MiB
  // either way (the kernel counts them differently), so both are shown.
  std::printf("%-10s %10s %12s %12s\n", "", "time ms", "peak MiB", "VmHWM MiB");
  std::printf("%-10s %10.1f %12.1f %12.1f\n", "bare", median(bt), median(bm), median(bh));
  std::printf("%-10s %10.1f %12.1f %12.1f\n", "latin", median(at), median(am), median(ah));
  std::printf("%-10s %10.1f %12.1f %12.1f\n", "text", median(tt), median(tm), median(th));
  std::printf("%-10s %10.1f %12.1f %12.1f\n", "launcher", median(lt), median(lm), median(lh));
  std::printf("%-10s %10.3f %12.3f %12.3f\n", "/ bare", median(lt) / median(bt),
              median(lm) / median(bm), median(lh) / median(bh));
  std::printf("%-10s %10.3f %12.3f %12.3f\n", "latin/bare", median(at) / median(bt),
              median(am) / median(bm), median(ah) / median(bh));
  std::printf("%-10s %10.3f %12.3f %12.3f\n", "text/bare", median(tt) / median(bt),
              median(tm) / median(bm), median(th) / median(bh));
  std::printf("%-10s %10.3f %12.3f %12.3f\n", "/ text", median(lt) / median(tt),
              median(lm) / median(tm), median(lh) / median(th));
  return 0;
}
