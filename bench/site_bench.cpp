// The site of a large result file: its holes table and statistics against a
// plain sequential read of the same file, the suggested codes, and the
// memory of the whole against the table it holds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "line_read.h"
#include "site/codes.h"
#include "site/codes_beside.h"
#include "site/suggest_codes.h"
#include "site/synthetic.h"
#include "site/tables.h"
#include "textio/textfile.h"

#ifdef KORVANE_BENCH_QT
#include <QApplication>
#include <QPrinter>

#include "qtui/fonts.h"
#include "qtui/printer_canvas.h"
#include "qtui/site_window.h"
#include "support/scripted_dialogs.h"
#endif

namespace {

using kv::bench::readAllLines;

constexpr int kHoles = 10000;

// A result file of n synthetic holes (five strata, a pinching-out one, a
// split and missing top layers, up to 14 m), with its codes file beside it
// as the suggestion leaves it, written once into the temporary folder.
std::string resultFile(int n) {
  const auto dir = std::filesystem::temp_directory_path() / "korvane_bench_site";
  std::filesystem::create_directories(dir);
  const std::string p = (dir / ("SITE" + std::to_string(n) + ".RLT")).string();
  if (std::filesystem::exists(p)) return p;
  const auto holes = kv::site::synthetic::site(n, 7, {true, true, true});
  std::ofstream(p, std::ios::binary) << kv::site::synthetic::resultFileBytes(holes);
  kv::site::Site site = kv::site::readSite({p}, KORVANE_PROGRAMDIR);
  kv::site::suggestCodes(site, false);
  kv::site::writeCodes(kv::site::codesFileName(p), site);
  // Written out before any timing, so that no writing back runs beside it.
  for (const std::string& f : {p, kv::site::codesFileName(p)}) {
    const int fd = ::open(f.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return p;
}

// Every hole read by the CPT core's hole file, as the window's result-file
// mode reads them: the floor of any reading of the holes.
void readAllHoles(const std::string& path) {
  kv::cpt::CptState s;
  s.ResultMode = kv::Value("Y");
  kv::cpt::HoleFile in(path);
  in.readHeading(s);
  int n = 0;
  while (in.next(s).read) ++n;
  benchmark::DoNotOptimize(n);
}

// What the site window does on opening: the holes and their codes
// (openSite), the two tables (siteTables).
std::size_t openSite(const std::string& path) {
  const kv::site::OpenedSite opened = kv::site::openSite({path}, KORVANE_PROGRAMDIR);
  const kv::site::SiteTables tables = kv::site::siteTables(opened.site);
  return tables.holes.rows.size() + tables.statisticsTable.rows.size();
}

void BM_SequentialRead(benchmark::State& state) {
  const std::string path = resultFile(kHoles);
  for (auto _ : state) readAllLines(path);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The two reads an opening is set against, done just before it in each
// iteration: "x_line_read" is the opening's time over the line read's,
// "x_hole_read" over that of the hole file's read of every hole.
struct Baselines {
  Clock::duration lines{}, holes{};
  void read(const std::string& path) {
    const auto linesStart = Clock::now();
    readAllLines(path);
    lines += Clock::now() - linesStart;
    const auto holesStart = Clock::now();
    readAllHoles(path);
    holes += Clock::now() - holesStart;
  }
  void report(benchmark::State& state, Clock::duration open) const {
    state.counters["x_line_read"] = seconds(open) / seconds(lines);
    state.counters["x_hole_read"] = seconds(open) / seconds(holes);
  }
};

void BM_OpenSite(benchmark::State& state) {
  const std::string path = resultFile(kHoles);
  Baselines baselines;
  Clock::duration open{};
  for (auto _ : state) {
    baselines.read(path);
    const auto openStart = Clock::now();
    benchmark::DoNotOptimize(openSite(path));
    open += Clock::now() - openStart;
  }
  baselines.report(state, open);
}

// The suggestion alone, on the holes read once.
void BM_SuggestCodes(benchmark::State& state) {
  const kv::site::Site read = kv::site::readSite({resultFile(kHoles)}, KORVANE_PROGRAMDIR);
  for (auto _ : state) {
    state.PauseTiming();
    kv::site::Site site = read;
    state.ResumeTiming();
    kv::site::suggestCodes(site, false);
    benchmark::DoNotOptimize(site.holes.back().layers.back().code);
  }
}

#ifdef KORVANE_BENCH_QT
// The same in the window 场地分层统计, as the user waits for it: the result
// file opened (openResults) and the window laid out and painted with its
// tables, against the same two reads.
void BM_OpenSiteWindow(benchmark::State& state) {
  const std::string path = resultFile(kHoles);
  QPrinter printer{QPrinter::HighResolution};
  kv::ScriptedDialogs dialogs;
  kv::qtui::PrinterCanvas canvas{printer};
  Baselines baselines;
  Clock::duration open{}, shown{};
  for (auto _ : state) {
    baselines.read(path);
    state.PauseTiming();
    auto w = std::make_unique<kv::qtui::SiteWindow>(KORVANE_PROGRAMDIR, dialogs, canvas);
    w->resize(1366, 768);
    w->show();
    QApplication::processEvents();
    state.ResumeTiming();
    const auto openStart = Clock::now();
    if (!w->openResults({path})) state.SkipWithError("the site did not open");
    const auto shownStart = Clock::now();
    // The layout and the paint the opening asked for.
    QApplication::processEvents();
    open += Clock::now() - openStart;
    shown += Clock::now() - shownStart;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  baselines.report(state, open);
  // The share of the layout and paint in the opening.
  state.counters["shown_share"] = seconds(shown) / seconds(open);
}
#endif

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSite)->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef KORVANE_BENCH_QT
BENCHMARK(BM_OpenSiteWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
BENCHMARK(BM_SuggestCodes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peak memory (VmHWM, KiB) of this process so far.
long peak() {
  long kib = -1;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) kib = std::stol(line.substr(6));
  return kib;
}

// Peak memory (KiB) of a fresh process of this program that opens the site
// of n holes and nothing else.
long peakOfOpening(int n) {
  const std::string path = resultFile(n);
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execl("/proc/self/exe", "korvane_bench_site", "--peak-of", path.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char buf[64] = {};
  const ssize_t got = ::read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return got > 0 ? std::atol(buf) : -1;
}

// The bytes the site (its holes and layers) and its holes table hold for n
// holes, counted.
struct Held {
  std::size_t site = 0, table = 0;
};

Held heldBytes(int n) {
  kv::site::Site site = kv::site::readSite({resultFile(n)}, KORVANE_PROGRAMDIR);
  const kv::site::Table t = kv::site::holesTable(site);
  Held held;
  held.site = sizeof(kv::site::SiteHole) * site.holes.capacity();
  auto heap = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() : 0; };
  for (const auto& h : site.holes) {
    held.site += h.layers.capacity() * sizeof(kv::site::SiteLayer);
    held.site += heap(h.file) + heap(h.number) + heap(h.location);
    for (const auto& l : h.layers) held.site += heap(l.code);
  }
  for (const auto& row : t.rows) {
    held.table += row.capacity() * sizeof(kv::site::Cell);
    for (const auto& c : row) held.table += heap(c.text) + heap(c.tip);
  }
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-of") {
    benchmark::DoNotOptimize(openSite(argv[2]));
    std::printf("%ld\n", peak());
    return 0;
  }
#ifdef KORVANE_BENCH_QT
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kv::qtui::installFontSubstitutions();
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Memory: the growth from 1,000 to 10,000 holes against what the site and
  // its table hold; flat means the growth is the table's and no more.
  const long small = peakOfOpening(1000), large = peakOfOpening(kHoles);
  const Held a = heldBytes(1000), b = heldBytes(kHoles);
  auto kib = [](std::size_t from, std::size_t to) { return static_cast<double>(to - from) / 1024; };
  std::printf(
      "peak opening 1,000 holes %ld KiB, 10,000 holes %ld KiB: growth %ld KiB, "
      "of which the site %.0f KiB and its holes table %.0f KiB\n",
      small, large, large - small, kib(a.site, b.site), kib(a.table, b.table));
  return 0;
}
