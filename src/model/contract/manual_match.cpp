/*
 * Reads manual matches from one JSON array, returning the list or the json::Error.
 */
#include "kavrin_model/contract/manual_match.hpp"

namespace kavrin_model::contract {

Result<std::vector<ManualMatch>, json::Error> manual_matches_from_text(std::string_view text) {
  return json::from_text<std::vector<ManualMatch>>(text);
}

}  // namespace kavrin_model::contract
