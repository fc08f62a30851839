/*
 * Reads a figure back: its number, or its reason bits unpacked into a list.
 */
#include "kavrin_costing/figure.hpp"

#include "kavrin_model/result.hpp"

namespace kavrin_costing {

double Figure::value() const {
  if (!has_value()) kavrin_model::fatal("the value of a figure that was not calculated");
  return value_;
}

std::vector<Missing> Figure::missing() const {
  std::vector<Missing> reasons;
  // Ascending bits give the declared order; reasons declared after OutOfRange would be skipped.
  for (unsigned r = 0; r <= static_cast<unsigned>(Missing::OutOfRange); ++r) {
    if ((missing_ >> r) & 1u) reasons.push_back(static_cast<Missing>(r));
  }
  return reasons;
}

}  // namespace kavrin_costing
