// Peak memory of walking a result file hole by hole through the CPT window's
// "显示下一个孔", for a small and a large file. Each walk runs in a process of
// its own, so that each peak (VmHWM) is that walk's alone.
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpt/controls.h"
#include "cpt/window.h"
#include "qtui/screen_canvas.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "textio/textfile.h"

namespace fs = std::filesystem;

namespace {

long statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string k;
  long value = 0;
  while (status >> k)
    if (k == key && status >> value) return value;
  return 0;
}

// A result file of `holes` holes: the sample's four over and over.
std::string resultFile(const fs::path& dir, int holes) {
  const fs::path path = dir / ("holes-" + std::to_string(holes) + ".RLT");
  if (fs::exists(path)) return path.string();
  std::ifstream in(KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT", std::ios::binary);
  std::string heading, body;
  std::getline(in, heading);
  for (std::string l; std::getline(in, l);) body += l + "\n";
  std::ofstream out(path, std::ios::binary);
  out << heading << "\n";
  for (int i = 0; i < holes / 4; ++i) out << body;
  return path.string();
}

// The child: opens the file in the window and shows one hole after another
// until the button goes grey; prints holes, seconds, peak and final KiB.
int walk(int argc, char** argv, const std::string& path, const std::string& programDir) {
  QApplication app(argc, argv);
  kv::ScriptedDialogs dialogs;
  kv::qtui::ScreenCanvas screen;
  kv::RecordingCanvas printer;  // nothing is printed on a walk
  kv::cpt::CptWindow window(dialogs, screen, printer, programDir);
  window.load();
  const auto start = std::chrono::steady_clock::now();
  window.form().click(kv::cpt::ctl::cmdinit_data);
  dialogs.open(path);
  window.form().click(kv::cpt::ctl::cmdopenfile);
  // Opening reads the first hole; the click that finds the end reads none.
  long holes = 0;
  while (window.form().at(kv::cpt::ctl::cmdnext).enabled) {
    window.form().click(kv::cpt::ctl::cmdnext);
    ++holes;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld %.3f %ld %ld %zu\n", holes, seconds, statusKiB("VmHWM:"), statusKiB("VmRSS:"),
              printer.ops.size());
  return 0;
}

struct Walk {
  long holes = 0;
  double seconds = 0;
  long peakKiB = 0, endKiB = 0;
  long printed = 0;
};

Walk runChild(const char* self, const std::string& path, const std::string& programDir) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    execl(self, self, "--walk", path.c_str(), programDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Walk w;
  std::istringstream(out) >> w.holes >> w.seconds >> w.peakKiB >> w.endKiB >> w.printed;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || w.holes == 0) {
    std::fprintf(stderr, "walk of %s failed: %s\n", path.c_str(), out.c_str());
    std::exit(1);
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--walk") return walk(1, argv, argv[2], argv[3]);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const fs::path dir = fs::temp_directory_path() / "korvane_bench_memory";
  fs::create_directories(dir);
  // The window's program folder: its basic data and nothing else.
  const fs::path programDir = dir / "program";
  fs::create_directories(programDir);
  fs::copy_file(fs::path(KORVANE_PROGRAMDIR) / "basic.dat", programDir / "basic.dat",
                fs::copy_options::overwrite_existing);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::printf("%-8s %12s %8s %10s %10s %10s\n", "holes", "file MiB", "s", "peak MiB", "end MiB",
              "peak/small");
  for (int run = 0; run < runs; ++run) {
    long smallPeak = 0;
    for (int holes : {1000, 100000}) {
      const std::string path = resultFile(dir, holes);
      const Walk w = runChild(argv[0], path, programDir.string());
      if (w.holes != holes || w.printed != 0) {
        std::fprintf(stderr, "walked %ld holes of %d, printed %ld\n", w.holes, holes, w.printed);
        return 1;
      }
      if (holes == 1000) smallPeak = w.peakKiB;
      std::printf("%-8d %12.1f %8.2f %10.1f %10.1f %10.3f\n", holes,
                  static_cast<double>(kv::fileLength(path)) / (1 << 20), w.seconds,
                  static_cast<double>(w.peakKiB) / 1024, static_cast<double>(w.endKiB) / 1024,
                  static_cast<double>(w.peakKiB) / static_cast<double>(smallPeak));
    }
  }
  return 0;
}
