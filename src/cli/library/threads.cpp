#include <algorithm>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

#include "kavrin_cli/library.hpp"
#include "kavrin_engine/jobs.hpp"

namespace kavrin::library {

// More workers than these would only crowd their caches.
std::size_t processors() {
  std::size_t count = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    count = std::min<std::size_t>(count, std::max(1, CPU_COUNT(&allowed)));
  }
  return count;
}

void on_threads(std::size_t count, const std::function<void(std::size_t)>& job) {
  on_threads_at_most(processors(), count, job);
}

void on_threads_at_most(std::size_t most, std::size_t count,
                        const std::function<void(std::size_t)>& job) {
  const std::size_t workers = std::min(count, most);
  if (workers <= 1) {
    kavrin_engine::run_in_turn(count, job);
    return;
  }
  // Each worker takes the next job when it is done with its last: one file each in flight.
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) job(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kavrin::library
