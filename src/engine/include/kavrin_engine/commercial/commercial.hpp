#pragma once
// The commercial comparison of one position: what the bill-of-materials rows of both sides say
// about quantity, thickness, material, unit, revision and part number; and the finding for a row
// whose drawing was not found while the other side's row has one.

#include <optional>
#include <string_view>
#include <vector>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_engine/findings/change_maker.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/findings/references.hpp"

namespace kavrin_engine::commercial {

// One side of a position: its row, when it has one, in the side's main bill of materials.
struct RowSide {
  BomTable main;  // the side's main bill of materials; no bom when the side has none
  const bom::Row* row = nullptr;
};

// Appends the changes of the two rows to `commercial` (quantity, thickness, material, unit,
// revision, part number) and the findings on values that could not be compared to `quality`.
// Does nothing unless both sides have a row and a main bill of materials.
void compare(const ChangeMaker& maker, const RowSide& a, const RowSide& b,
             ChangeList& commercial, std::vector<Diagnostic>& quality);

// What a position holds on one side.
struct Held {
  enum class State { Absent, RowOnly, File };
  State state = State::Absent;
  std::string_view file;  // the drawing, for File
};

// "bom.no_drawing" pointing at the drawing of the one side that has it, when neither side is
// absent and the other side holds its row only.
std::optional<Diagnostic> missing_drawing(const Held& a, const Held& b);

}  // namespace kavrin_engine::commercial
