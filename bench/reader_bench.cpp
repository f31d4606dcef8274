// Record reader throughput on a large CPT-like data file, next to a plain
// buffered read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cpt/split.h"
#include "textio/textfile.h"
#include "textio/value.h"

namespace {

// The ull suffix makes the product 64 bits wide: 52 MiB is 54,525,952 bytes. The value is both the
// goal of the writing loop in dataFile and the length from which an existing file is taken as
// finished.
constexpr std::uint64_t kMinBytes = 52ull * 1024 * 1024;
// Both data files hold this many fields on each line, and BM_RecordReaderNumberLines sizes its
// array and its fallback loop by it, so these have to change together.
constexpr int kFieldsPerLine = 10;

// Lines of ten comma-separated numbers: a depth and nine readings with one to
// three decimals, as in a CPT data file.
const std::string& dataFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "korvane_bench_reader.dat").string();
    // A file left by an earlier run is reused on its length alone. After a change to the generator
    // below, the old file has to be deleted by hand or the new lines are never written.
    if (kv::fileLength(p) >= kMinBytes) return p;
    // The chunks below are appended, so a shorter leftover must go first or its lines would stay
    // at the head of the new file.
    std::remove(p.c_str());
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> reading(0, 300000);
    std::uniform_int_distribution<int> decimals(1, 3);
    kv::RecordWriter w;
    std::uint64_t written = 0;
    int row = 0;
    while (written < kMinBytes) {
      std::vector<kv::Value> items;
      items.reserve(kFieldsPerLine);
      items.emplace_back(++row / 10.0);
      for (int i = 1; i < kFieldsPerLine; ++i) {
        int d = decimals(rng);
        // A draw of 12345 becomes 1234.5, 123.45 or 12.345 for d of 1, 2 or 3.
        double scale = d == 1 ? 10 : d == 2 ? 100 : 1000;
        items.emplace_back(reading(rng) / scale);
      }
      w.write(items);
      // The lines go out in chunks of just over 1 MiB. The count grows only here, so the finished
      // file passes kMinBytes by less than about one chunk and meets the length test on the next
      // run.
      if (w.bytes().size() > (1 << 20)) {
        kv::appendToFile(p, w.bytes());
        written += w.bytes().size();
        w.clear();
      }
    }
    kv::appendToFile(p, w.bytes());
    return p;
  }();
  return path;
}

// The hole readers' way: a line of numbers at once, the general way for a
// line it does not take.
void BM_RecordReaderNumberLines(benchmark::State& state) {
  // Fetched before the timing loop, so that generating the file on first use is not measured.
  const std::string& path = dataFile();
  std::uint64_t size = kv::fileLength(path);
  for (auto _ : state) {
    kv::TextReader r(path);
    double sum = 0;
    double numbers[kFieldsPerLine];
    kv::TextReader::NumberLine line;
    while (!r.eof()) {
      // The fallback takes exactly one line's worth of values, so that the next turn starts at the
      // head of a line again.
      if (!r.readNumberLine(numbers, &line)) {
        for (int i = 0; i < kFieldsPerLine; ++i) sum += r.readValue().num();
        continue;
      }
      for (std::size_t i = 0; i < line.count; ++i) sum += numbers[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_RecordReaderValues(benchmark::State& state) {
  const std::string& path = dataFile();
  std::uint64_t size = kv::fileLength(path);
  for (auto _ : state) {
    kv::TextReader r(path);
    double sum = 0;
    while (!r.eof()) sum += r.readValue().num();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// No field is converted here, so the gap to BM_RecordReaderValues shows what splitting and
// converting cost.
void BM_RecordReaderLines(benchmark::State& state) {
  const std::string& path = dataFile();
  std::uint64_t size = kv::fileLength(path);
  for (auto _ : state) {
    kv::TextReader r(path);
    std::size_t total = 0;
    while (!r.eof()) total += r.readLine().size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_PlainFread(benchmark::State& state) {
  const std::string& path = dataFile();
  std::uint64_t size = kv::fileLength(path);
  std::vector<char> buf(1 << 16);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      // SkipWithError only marks the run as failed; the loop has to be left by hand, before fread
      // gets the null file.
      state.SkipWithError("cannot open the data file");
      break;
    }
    std::size_t total = 0;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
      total += n;
      benchmark::DoNotOptimize(buf.data());
    }
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Hole reading lines as a CPT data file holds them: ten readings with one to
// three decimals, a space on either side of each comma.
const std::string& holeFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "korvane_bench_holes.dat").string();
    if (kv::fileLength(p) >= 50ull * 1024 * 1024) return p;
    std::remove(p.c_str());
    std::mt19937 rng(54321);
    std::uniform_int_distribution<int> reading(0, 30000);
    std::uniform_int_distribution<int> decimals(0, 3);
    std::string lines;
    std::uint64_t written = 0;
    while (written < 50ull * 1024 * 1024) {
      for (int i = 0; i < kFieldsPerLine; ++i) {
        const int d = decimals(rng);
        const double scale = d == 0 ? 1 : d == 1 ? 10 : d == 2 ? 100 : 1000;
        // The text is put together by hand to get the spaces: a line reads " 1.5 , 20 , 3.25 " and
        // so on, which gives the trimming benchmarks something to trim.
        lines += (i ? " , " : " ") + kv::generalForm(reading(rng) / scale);
      }
      lines += " \r\n";
      if (lines.size() > (1 << 20)) {
        kv::appendToFile(p, lines);
        written += lines.size();
        lines.clear();
      }
    }
    kv::appendToFile(p, lines);
    return p;
  }();
  return path;
}

// The window's way: a line at a time, split at the commas, each field trimmed
// and read by Val.
template <typename Trimmed>
void holeFields(benchmark::State& state, Trimmed trimmed) {
  const std::string& path = holeFile();
  std::uint64_t size = kv::fileLength(path);
  for (auto _ : state) {
    kv::TextReader r(path);
    double sum = 0;
    while (!r.eof()) {
      const std::string line = r.readLine();
      kv::cpt::FieldSplitter fields(line);
      while (!fields.empty()) sum += kv::Val(trimmed(fields.next()));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_HoleFieldsTrimView(benchmark::State& state) {
  holeFields(state, [](std::string_view f) { return kv::TrimView(f); });
}

// The same with Trim's copy of each field.
void BM_HoleFieldsTrimCopy(benchmark::State& state) {
  holeFields(state, [](std::string_view f) { return kv::Trim(f); });
}

// The baseline: the whole file by fread, each field by strtod.
void BM_HoleFieldsFreadStrtod(benchmark::State& state) {
  const std::string& path = holeFile();
  std::uint64_t size = kv::fileLength(path);
  // One byte more than the file, for the zero that ends the text for strtod.
  std::vector<char> buf(static_cast<std::size_t>(size) + 1);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the data file");
      break;
    }
    const std::size_t n = std::fread(buf.data(), 1, size, f);
    std::fclose(f);
    buf[n] = 0;
    double sum = 0;
    // In " 1.5 , 20 \r\n" strtod skips the space and stops after 1.5; the inner loop runs to the
    // comma and the last step passes it. After 20 the same happens at the line feed. A field
    // without a number adds 0 and is still passed, and the ending zero is never stepped over.
    for (char* p = buf.data(); *p;) {
      char* end = nullptr;
      sum += std::strtod(p, &end);
      p = end;
      while (*p && *p != ',' && *p != '\n') ++p;
      if (*p) ++p;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Real time counts the waits for the file too, which CPU time would leave out of the byte rates.
BENCHMARK(BM_HoleFieldsFreadStrtod)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HoleFieldsTrimView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HoleFieldsTrimCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordReaderNumberLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordReaderValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordReaderLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// This defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
