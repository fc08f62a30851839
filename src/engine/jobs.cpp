/*
 * Runs jobs 0 to count - 1 one after another on the calling thread.
 */
#include "kavrin_engine/jobs.hpp"

namespace kavrin_engine {

void run_in_turn(std::size_t count, const std::function<void(std::size_t)>& job) {
  for (std::size_t i = 0; i < count; ++i) job(i);
}

}  // namespace kavrin_engine
