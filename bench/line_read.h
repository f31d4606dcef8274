// The baseline the reading benchmarks set their figures against: every line
// of a file read once by the program's line reader.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "textio/textfile.h"

namespace kv::bench {

inline void readAllLines(const std::string& path) {
  TextReader r(path);
  std::size_t bytes = 0;
  while (!r.eof()) bytes += r.readLine().size();
  benchmark::DoNotOptimize(bytes);
}

}  // namespace kv::bench
