/*
 * Builds packages, versions and review entries with fixed defaults, so that a test spells out only
 * what it checks.
 */
#pragma once
// Small projects for the tests of this module.

#include <string>
#include <utility>
#include <vector>

#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_library/project.hpp"

namespace kavrin_library::project::testing {

inline Package package_of(std::vector<std::pair<std::string, std::string>> files) {
  Package out;
  for (auto& [name, bytes] : files) out.add(name, bytes, {});
  return out;
}

inline Version version(std::string run_id, std::string saved_utc, review::Log log = {}) {
  Version out;
  out.run_id = std::move(run_id);
  // Made for no side A and an empty side B, whatever packages the test itself uses.
  out.spec = kavrin_engine::default_spec(nullptr, Package{});
  out.saved_utc = std::move(saved_utc);
  out.review = std::move(log);
  return out;
}

inline review::Entry decision(std::string id, kavrin_model::contract::Action action,
                              std::string reviewer) {
  // Match, time and the empty after list are fixed, so decisions with different ids share one
  // group and all stand; two with different actions make a conflict.
  return review::Entry{std::move(id), "m", std::nullopt, 1, action, "", std::move(reviewer),
                       "2026-01-01T00:00:00Z", {}};
}

}  // namespace kavrin_library::project::testing
