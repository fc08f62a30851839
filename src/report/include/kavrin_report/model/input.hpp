#pragma once
// What one report is made from: the result and its specification, the review decisions to
// show, the language, the filter, the loaded drawings, the order reference and the anonymous
// flag.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_report/drawing/view.hpp"

namespace kavrin_report::model {

namespace contract = kavrin_model::contract;

// The list groups of positions: same and equivalent are same, modified changed, added new.
enum class Group { Changed, New, Removed, Review, Same };

constexpr auto json_names(Group) {
  return std::array<std::string_view, 5>{"changed", "new", "removed", "review", "same"};
}

Group group_of(contract::Status status);

// One review decision of a reviewer's decision file. The identifiers are any text: the report
// model looks them up.
struct Entry {
  std::string match_id;
  std::optional<std::string> change_id;  // none for a decision on the whole position
  std::uint32_t report_version = 0;
  contract::Action action = contract::Action::Confirmed;
  std::string note;

  static constexpr std::string_view json_name = "Entry";
  static constexpr auto json_fields() {
    namespace json = kavrin_model::json;
    return std::tuple{json::field("match_id", &Entry::match_id),
                      json::field("change_id", &Entry::change_id),
                      json::field("report_version", &Entry::report_version),
                      json::field("action", &Entry::action), json::field("note", &Entry::note)};
  }
  bool operator==(const Entry&) const = default;
};

// A decision file: one JSON array of entries and nothing after it but white space.
kavrin_model::Result<std::vector<Entry>, kavrin_model::json::Error> read_decisions(
    std::string_view text);

// Which positions a report shows.
struct Filter {
  std::string query;  // blank: no search
  bool only_open = false;
  bool only_queries = false;
  std::optional<Group> group;
  bool operator==(const Filter&) const = default;
};

struct Input {
  contract::RunSpec spec;
  contract::RunResult result;
  std::vector<Entry> decisions;
  std::string locale;
  Filter filter;
  std::vector<drawing::Drawing> drawings;  // one per distinct side and file, in the order asked
  std::optional<std::string> reference;
  bool anonymous = false;
};

}  // namespace kavrin_report::model
