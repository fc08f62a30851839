#pragma once
// The drawings of one delivery that are the same part drawn more than once.

#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin_engine::tools {

// {"checked", "groups", "single", "tol_mm", "unjudged", "unreadable"}, keys in byte order. The
// comparisons of one drawing against the representatives that pass the cheap tests go to the
// runner together; the grouping is that of holding each drawing against them in turn.
kavrin_model::json::Value duplicates(const package::Package& package, double tol_mm,
                                     const Runner& runner = run_in_turn);

}  // namespace kavrin_engine::tools
