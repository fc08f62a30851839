/*
 * Lowercases a file name and accepts it if it ends in one of three suffixes, so PART.STP counts.
 */
#include "kavrin_engine/solids/is_model.hpp"

#include <string>

#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::solids {

bool is_model(std::string_view name) {
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  return lower.ends_with(".step") || lower.ends_with(".stp") || lower.ends_with(".p21");
}

}  // namespace kavrin_engine::solids
