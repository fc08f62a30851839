#pragma once
// Work cut into parts that whoever runs them may run side by side.

#include <cstddef>
#include <functional>

namespace kavrin_model {

// Runs part(0) ... part(count - 1) and returns when all are done; each part writes only its own
// results, so the order they run in changes nothing.
using Parts = std::function<void(std::size_t count, const std::function<void(std::size_t)>& part)>;

}  // namespace kavrin_model
