/*
 * Keeps one process-wide table of running children, from token to pidfd and group, behind a mutex.
 * enlist hands out the token that delist later takes back, and kill_enlisted signals whatever is
 * still listed, neither removing nor reaping it.
 */
#include <map>
#include <mutex>

#include "kavrin_process/child.hpp"

namespace kavrin::process {

namespace {

struct Registry {
  std::mutex lock;
  std::map<Enlisted, std::pair<int, pid_t>> children;
  Enlisted next = 1;
};

Registry& registry() {
  static Registry* one = new Registry;  // never destroyed: the abort path may run at exit
  return *one;
}

}  // namespace

Enlisted enlist(int pidfd, pid_t group) {
  auto& r = registry();
  std::lock_guard held(r.lock);
  const Enlisted token = r.next++;
  r.children.emplace(token, std::pair{pidfd, group});
  return token;
}

void delist(Enlisted token) {
  auto& r = registry();
  std::lock_guard held(r.lock);
  // Erasing a token that is no longer listed does nothing.
  r.children.erase(token);
}

void kill_enlisted() {
  auto& r = registry();
  std::lock_guard held(r.lock);
  for (const auto& [token, child] : r.children) kill_group(child.first, child.second);
}

}  // namespace kavrin::process
