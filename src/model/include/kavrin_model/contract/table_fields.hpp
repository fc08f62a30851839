#pragma once
// The fields of a bill of materials that a table column can hold, and the decimal sign of a
// table's numbers.

#include <array>
#include <string_view>

namespace kavrin_model::contract {

// Key is a row's position key, File the drawing the row names; the other six are the commercial
// fields of a position.
enum class TableField { Key, PartNumber, File, Quantity, Unit, Material, Thickness, Revision };

constexpr auto json_names(TableField) {
  return std::array<std::string_view, 8>{"key",  "part_number", "file",      "quantity",
                                         "unit", "material",    "thickness", "revision"};
}

// Undecided: the sign could not be settled from the numbers alone.
enum class DecimalSign { Point, Comma, Undecided };

constexpr auto json_names(DecimalSign) {
  return std::array<std::string_view, 3>{"point", "comma", "undecided"};
}

}  // namespace kavrin_model::contract
