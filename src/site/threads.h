// The few threads the site's larger steps share their work with: opening a
// site of thousands of holes reads, checks and tabulates them at once.
#pragma once

#include <cstddef>
#include <functional>

namespace kv::site {

// How many threads beside the calling one: one fewer than the cores, at most
// four; none on a machine of one core.
unsigned helperThreads();

// Calls work(from, to) over [0, n) in parts, one on the calling thread and
// one on each helper thread; fewer than `least` items a part are not worth a
// thread. Returns once every part is done; an exception of a part is thrown
// again here (the first part's first).
void inParts(std::size_t n, std::size_t least,
             const std::function<void(std::size_t from, std::size_t to)>& work);

}  // namespace kv::site
