// Service::work: the worker thread's loop.

#include "kavrin_cli/serve.hpp"

namespace kavrin::serve {

void Service::work() {
  auto held = lock();
  while (!board.stopping) wake.wait(held);
}

}  // namespace kavrin::serve
