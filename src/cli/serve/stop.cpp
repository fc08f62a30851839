// The stop of the service: no job starts any more, the running one is killed with its process
// group, the worker gets up to 5 seconds to record its end, the work folder goes, the process
// ends.

#include <csignal>
#include <thread>

#include "kavrin_cli/out.hpp"
#include "kavrin_cli/serve.hpp"

namespace kavrin::serve {

namespace {
constexpr auto kWorkerGrace = std::chrono::seconds(5);
constexpr auto kStopPause = std::chrono::milliseconds(5);
}  // namespace

std::unique_lock<std::mutex> Service::halt() {
  auto held = lock();
  board.stopping = true;
  board.queue.clear();
  if (board.running && board.running->second > 0) ::kill(-board.running->second, SIGKILL);
  wake.notify_all();
  const auto since = std::chrono::steady_clock::now();
  while (board.running && std::chrono::steady_clock::now() - since < kWorkerGrace) {
    held.unlock();
    std::this_thread::sleep_for(kStopPause);
    held.lock();
  }
  return held;
}

void Service::stop() {
  auto held = halt();
  reap_orphans();
  remove_tree(work_folder);
  out::leave(0);
}

}  // namespace kavrin::serve
