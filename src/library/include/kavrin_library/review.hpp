#pragma once
// Review logs: the decisions reviewers took on the positions and findings of one run, the
// decisions that stand for each position or finding, where they disagree, and the union of two
// copies of a log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_library::review {

namespace json = kavrin_model::json;
using kavrin_model::contract::Action;

// One decision. Its group is (match_id, change_id); an absent change_id decides on the whole
// position and is a group value of its own. Nothing beyond the JSON types is checked.
struct Entry {
  std::string id;
  std::string match_id;
  std::optional<std::string> change_id;
  std::uint32_t report_version = 0;
  Action action = Action::Confirmed;
  std::string note;
  std::string reviewer;
  std::string at_utc;
  std::vector<std::string> after;  // ids of the entries this one replaces

  static constexpr std::string_view json_name = "Entry";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("id", &Entry::id),
                      field("match_id", &Entry::match_id),
                      field("change_id", &Entry::change_id),
                      field("report_version", &Entry::report_version),
                      field("action", &Entry::action),
                      field("note", &Entry::note),
                      field("reviewer", &Entry::reviewer),
                      field("at_utc", &Entry::at_utc),
                      field("after", &Entry::after)};
  }
  bool operator==(const Entry&) const = default;
};

using Log = std::vector<Entry>;

// A group whose standing decisions disagree on the action; states are copies of its heads.
struct Conflict {
  std::string match_id;
  std::optional<std::string> change_id;
  std::vector<Entry> states;

  bool operator==(const Conflict&) const = default;
};

// A JSON array of entries (objects or nine-value arrays); the first error stops the reading.
kavrin_model::Result<Log, json::Error> read(std::string_view text);

// The compact JSON array of the entries' objects.
std::string write(const Log& log);

// The standing entries of one group: those no entry of the same group names in "after",
// ordered by reviewer, then at_utc, then id.
std::vector<const Entry*> heads(const Log& log, std::string_view match_id,
                                const std::optional<std::string>& change_id);

// The groups whose heads disagree on the action, in group order (match_id, then change_id
// with the whole position first).
std::vector<Conflict> conflicts(const Log& log);

struct Merged {
  Log log;
  std::vector<Conflict> conflicts;
};

// The union of two copies of a log: one entry per id (the last one of first-then-second wins),
// ordered by at_utc, then reviewer, then id; and the conflicts of that union.
Merged merge(const Log& first, const Log& second);

// The conflict as a JSON value with byte-sorted keys: "change_id", "match_id", "states".
json::Value to_value(const Conflict& conflict);

}  // namespace kavrin_library::review
