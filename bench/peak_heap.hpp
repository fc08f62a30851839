#pragma once
// Heap counting for the benchmarks that report memory: the global allocation functions keep the
// bytes in use and their peak. Include it in one file of a benchmark program only.
//
//   const std::size_t before = peak_heap::reset();
//   ... work ...
//   state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace peak_heap {

inline std::atomic<std::size_t> now{0};
inline std::atomic<std::size_t> peak{0};

// Starts a new peak at the heap in use, which it answers.
inline std::size_t reset() {
  const std::size_t in_use = now;
  peak = in_use;
  return in_use;
}

// The peak above `before`, in MB.
inline double extra_mb(std::size_t before) { return static_cast<double>(peak - before) / 1e6; }

}  // namespace peak_heap

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  const std::size_t now = peak_heap::now += malloc_usable_size(p);
  for (std::size_t peak = peak_heap::peak; now > peak && !peak_heap::peak.compare_exchange_weak(peak, now);) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  peak_heap::now -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
