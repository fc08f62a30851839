/*
 * Builds the wording for JSON union errors, each function appending the given enum name to a fixed
 * phrase.
 */
#include "kavrin_model/json/union.hpp"

namespace kavrin_model::json::detail {

std::string tagged_expected(std::string_view name) {
  std::string out = "internally tagged enum ";
  out += name;
  return out;
}

std::string untagged_mismatch(std::string_view name) {
  std::string out = "data did not match any variant of untagged enum ";
  out += name;
  return out;
}

}  // namespace kavrin_model::json::detail
