#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "kavrin_cli/library.hpp"
#include "kavrin_engine/jobs.hpp"

namespace kavrin::library {

void on_threads(std::size_t count, const std::function<void(std::size_t)>& job) {
  on_threads_at_most(std::max(1u, std::thread::hardware_concurrency()), count, job);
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
