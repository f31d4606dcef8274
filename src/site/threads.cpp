/*
 * Splits an index range into contiguous parts, starts all but the first as asynchronous tasks and
 * works through the first on the calling thread.
 */
#include "site/threads.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace kv::site {

unsigned helperThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? std::min(cores - 1, 4u) : 0;
}

void inParts(std::size_t n, std::size_t least,
             const std::function<void(std::size_t, std::size_t)>& work) {
  const std::size_t parts =
      std::clamp<std::size_t>(least > 0 ? n / least : n, 1, helperThreads() + 1);
  // Rounded up so that the parts cover n: 10 items in 4 parts go 3, 3, 3, 1. With n = 0 work(0, 0)
  // still runs once.
  const std::size_t each = (n + parts - 1) / parts;
  std::vector<std::future<void>> others;
  for (std::size_t from = each; from < n; from += each)
    others.push_back(std::async(std::launch::async, work, from, std::min(n, from + each)));
  // The futures' destructors wait for their threads, however this ends.
  work(0, std::min(n, each));
  for (std::future<void>& f : others) f.get();
}

}  // namespace kv::site
