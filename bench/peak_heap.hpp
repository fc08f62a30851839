#pragma once
// Heap counting for the benchmarks that report memory: the global allocation functions keep the
// bytes in use and their peak. Include it in one file of a benchmark program only.
//
//   const std::size_t before = peak_heap::reset();
//   ... work ...
//   state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace peak_heap {

inline std::atomic<std::size_t> now{0};
inline std::atomic<std::size_t> peak{0};

// Each thread keeps the bytes it allocated or freed since it last settled with the shared
// counters, and settles once they reach a grain either way: threads allocating side by side
// would otherwise contend on one cache line at every allocation (on eight threads that took
// more time than the work measured). The peak is exact to within a grain per thread.
inline constexpr std::ptrdiff_t grain = 64 * 1024;
inline thread_local std::ptrdiff_t pending = 0;

inline void settle() {
  const std::size_t in_use = now += static_cast<std::size_t>(pending);
  pending = 0;
  for (std::size_t seen = peak; in_use > seen && !peak.compare_exchange_weak(seen, in_use);) {
  }
}

inline void count(std::ptrdiff_t bytes) {
  pending += bytes;
  if (pending >= grain || pending <= -grain) settle();
}

// Starts a new peak at the heap in use, which it answers.
inline std::size_t reset() {
  settle();
  const std::size_t in_use = now;
  peak = in_use;
  return in_use;
}

// The peak above `before`, in MB.
inline double extra_mb(std::size_t before) {
  settle();
  return static_cast<double>(peak - before) / 1e6;
}

}  // namespace peak_heap

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  peak_heap::count(static_cast<std::ptrdiff_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  peak_heap::count(-static_cast<std::ptrdiff_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
