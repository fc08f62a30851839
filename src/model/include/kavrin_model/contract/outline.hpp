#pragma once
// The outline of a run result: how far the run got, which files found no partner, how many
// positions fall into each status, and when the run started and how long it took. Also the
// verdict on a position, whose order the issue counts follow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/text_types.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// The run engine sets complete or partial; aborted is read and written like the others.
enum class Completeness { Complete, Partial, Aborted };

constexpr auto json_names(Completeness) {
  return std::array<std::string_view, 3>{"complete", "partial", "aborted"};
}

// The verdict on a position (a Match): equivalent is the same geometry, added new in B, removed
// no longer in B, review left to a person.
enum class Status { Same, Equivalent, Modified, Added, Removed, Review };

constexpr auto json_names(Status) {
  return std::array<std::string_view, 6>{"same",  "equivalent", "modified",
                                         "added", "removed",    "review"};
}

// File names of each side left without a partner, in the run engine's order.
struct Unmatched {
  std::vector<std::string> a;
  std::vector<std::string> b;

  static constexpr std::string_view json_name = "Unmatched";
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &Unmatched::a), json::field("b", &Unmatched::b)};
  }
  bool operator==(const Unmatched&) const = default;
};

// The number of positions per status, in the order of Status. The record holds any counts; only
// the result document reader compares them with the listed positions.
struct IssueCounts {
  std::uint64_t same = 0;
  std::uint64_t equivalent = 0;
  std::uint64_t modified = 0;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::uint64_t review = 0;

  // Counts one more position of `status`.
  void add(Status status) {
    std::uint64_t* counts[] = {&same, &equivalent, &modified, &added, &removed, &review};
    ++*counts[static_cast<std::size_t>(status)];
  }

  static constexpr std::string_view json_name = "IssueCounts";
  static constexpr auto json_fields() {
    return std::tuple{json::field("same", &IssueCounts::same),
                      json::field("equivalent", &IssueCounts::equivalent),
                      json::field("modified", &IssueCounts::modified),
                      json::field("added", &IssueCounts::added),
                      json::field("removed", &IssueCounts::removed),
                      json::field("review", &IssueCounts::review)};
  }
  bool operator==(const IssueCounts&) const = default;
};

// elapsed_ms is read with any sign; the result document reader refuses a negative one.
struct Timings {
  UtcTime started_utc;
  double elapsed_ms = 0;

  static constexpr std::string_view json_name = "Timings";
  static constexpr auto json_fields() {
    return std::tuple{json::field("started_utc", &Timings::started_utc),
                      json::field("elapsed_ms", &Timings::elapsed_ms)};
  }
  bool operator==(const Timings&) const = default;
};

}  // namespace kavrin_model::contract
