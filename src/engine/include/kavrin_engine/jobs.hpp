#pragma once
// Independent jobs handed to whoever runs them: the engine core runs them in turn, the command
// line on threads of its own.

#include <cstddef>
#include <functional>

#include "kavrin_model/parts.hpp"

namespace kavrin_engine {

// Runs job(0) ... job(count - 1) and returns when all are done. Each job writes only its own
// result, so the order they run in changes nothing. A job may hand jobs of its own to the runner.
using Runner = kavrin_model::Parts;

// One after another on the caller's thread.
void run_in_turn(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace kavrin_engine
