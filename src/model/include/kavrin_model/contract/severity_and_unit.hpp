#pragma once
// Two enumerations of the run result that the code registry names by text: the severity of a
// diagnostic and the unit of a change's values. Their JSON names are listed in declaration order.

#include <array>
#include <string_view>

namespace kavrin_model::contract {

enum class Severity { Info, Notice, Change, Review, Error };

constexpr auto json_names(Severity) {
  return std::array<std::string_view, 5>{"info", "notice", "change", "review", "error"};
}

enum class Unit { Mm, Mm2, Mm3, Rad, Count, Kg, Min, Money, None };

constexpr auto json_names(Unit) {
  return std::array<std::string_view, 9>{"mm", "mm2", "mm3",   "rad", "count",
                                         "kg", "min", "money", "none"};
}

}  // namespace kavrin_model::contract
