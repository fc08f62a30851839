/*
 * Sorts a match status into the group used for filtering and for the report's parts, and parses
 * decision entries from JSON text.
 */
#include "kavrin_report/model/input.hpp"

namespace kavrin_report::model {

// Same and Equivalent share a group, and add_position makes no Part for it.
Group group_of(contract::Status status) {
  switch (status) {
    case contract::Status::Same:
    case contract::Status::Equivalent: return Group::Same;
    case contract::Status::Modified: return Group::Changed;
    case contract::Status::Added: return Group::New;
    case contract::Status::Removed: return Group::Removed;
    case contract::Status::Review: return Group::Review;
  }
  kavrin_model::fatal("group_of an unknown status");
}

kavrin_model::Result<std::vector<Entry>, kavrin_model::json::Error> read_decisions(
    std::string_view text) {
  return kavrin_model::json::from_text<std::vector<Entry>>(text);
}

}  // namespace kavrin_report::model
