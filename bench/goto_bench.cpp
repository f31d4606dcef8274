// Going to the last hole of a large result file, next to a plain sequential
// read of the same file's lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cpt/window.h"
#include "line_read.h"
#include "support/scripted_dialogs.h"
#include "textio/textfile.h"

#ifdef KORVANE_BENCH_QT
#include <QApplication>
#include <cstdlib>

#include "cpt/controls.h"
#include "qtui/fonts.h"
#include "qtui/screen_canvas.h"
#endif

namespace {

using kv::bench::readAllLines;

constexpr int kHoles = 100000;

// A result file of kHoles holes of 14 m, each with three layers, as the save
// command writes them.
const std::string& resultFile() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() / "korvane_bench_goto";
    std::filesystem::create_directories(dir);
    const std::string p = (dir / "GOTO.RLT").string();
    std::filesystem::remove(p);
    kv::RecordWriter w;
    w.write({kv::Value("Bench"), kv::Value("A"), kv::Value("B")});
    std::string bytes = w.bytes();
    std::string readings;
    for (int j = 0; j < 10; ++j)
      readings += std::string(j ? "," : "") + " " + std::to_string(40 + 7 * j) + ".5 ";
    std::string corrections = " 0 ";
    for (int i = 1; i < 15; ++i) corrections += ", " + std::to_string(i % 4) + " ";
    for (int h = 1; h <= kHoles; ++h) {
      bytes += "JT" + std::to_string(h) + ",L" + std::to_string(h) +
               ",2026-12-31, 12.5 , 14 , 1.05 \r\n";
      bytes += corrections + "\r\n";
      for (int m = 0; m < 14; ++m) bytes += readings + "\r\n";
      bytes += " 3 , 2.5 , 7.2 , 14 \r\n";
      if (h % 1000 == 0 || h == kHoles) {
        kv::appendToFile(p, bytes);
        bytes.clear();
      }
    }
    // Written out before any timing, so that no writing back runs beside it.
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    return p;
  }();
  return path;
}

// A screen that keeps nothing: the bench measures the window's own work.
class NoScreen : public kv::Canvas {
 public:
  void cls() override {}
  void line(double, double, double, double) override {}
  void box(double, double, double, double) override {}
  double textWidth(const std::string& s) override { return static_cast<double>(s.size()); }
  double textHeight() override { return 4; }
  double averageCharWidth() override { return 2; }
  void drawText(double, double, const std::string&) override {}
};

// The physical limit: the file read in large blocks, its line ends found
// with memchr, nothing parsed.
void freadMemchr(const std::string& path) {
  static std::vector<char> block(1 << 20);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::size_t lines = 0, got;
  while ((got = std::fread(block.data(), 1, block.size(), f)) > 0)
    for (const char* p = block.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', block.data() + got - p))) != nullptr;
         ++p)
      ++lines;
  std::fclose(f);
  benchmark::DoNotOptimize(lines);
}

void BM_FreadMemchr(benchmark::State& state) {
  const std::string& path = resultFile();
  for (auto _ : state) freadMemchr(path);
}

void BM_SequentialRead(benchmark::State& state) {
  const std::string& path = resultFile();
  for (auto _ : state) readAllLines(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kv::fileLength(path)));
}

// The go-to from the first hole to the last, on the given screen; "ratio" is
// its time over that of the line reader's read just before it, "limit" over
// that of the fread + memchr read just before it.
template <class Screen>
void BM_GoToLastHole(benchmark::State& state) {
  const std::string& path = resultFile();
  const std::string program = KORVANE_PROGRAMDIR;
  const std::string last = "JT" + std::to_string(kHoles);
  using Clock = std::chrono::steady_clock;
  Clock::duration read{}, plain{}, goTo{};
  for (auto _ : state) {
    state.PauseTiming();
    const auto readStart = Clock::now();
    readAllLines(path);
    read += Clock::now() - readStart;
    const auto plainStart = Clock::now();
    freadMemchr(path);
    plain += Clock::now() - plainStart;
    kv::ScriptedDialogs d;
    Screen screen;
    NoScreen printer;
    kv::cpt::CptWindow w(d, screen, printer, program);
    w.load();
    w.form().click(kv::cpt::ctl::cmdinit_data);
    d.open(path);
    w.form().click(kv::cpt::ctl::cmdopenfile);
    w.form().type(kv::cpt::ctl::txtgotono, last);
    state.ResumeTiming();
    const auto goToStart = Clock::now();
    w.form().click(kv::cpt::ctl::cmdgotono);
    goTo += Clock::now() - goToStart;
    state.PauseTiming();
    if (w.state().HoleNo.str() != last || !d.messages().empty())
      state.SkipWithError("the go-to did not reach the last hole");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kv::fileLength(path)));
  state.counters["ratio"] =
      std::chrono::duration<double>(goTo).count() / std::chrono::duration<double>(read).count();
  state.counters["limit"] =
      std::chrono::duration<double>(goTo).count() / std::chrono::duration<double>(plain).count();
}

BENCHMARK(BM_FreadMemchr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoToLastHole<NoScreen>)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifdef KORVANE_BENCH_QT
// The window's own screen, as the program draws on it.
BENCHMARK(BM_GoToLastHole<kv::qtui::ScreenCanvas>)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef KORVANE_BENCH_QT
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kv::qtui::installFontSubstitutions();
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
