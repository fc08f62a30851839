#pragma once
// What the comparison of a position's two drawings says as findings of its match: how the two
// files relate, the geometry and process changes with values and places, the mirror and scale
// notes, and the placement of B relative to A.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kavrin_compare/compare.hpp"
#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "kavrin_engine/findings/change_maker.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/positions/positions.hpp"
#include "kavrin_engine/side/side_data.hpp"

namespace kavrin_engine {

using kavrin_model::contract::Transform;

struct DrawingChanges {
  std::vector<std::string_view> evidence;  // registry literals, in order
  ChangeList geometry;
  ChangeList process;
  std::vector<Diagnostic> quality;
  std::optional<Transform> transform;  // when B is turned or shifted against A
  std::optional<kavrin_compare::Comparison> comparison;  // none unless both drawings were measured
  bool saved_anew = false;  // "evidence.saved_anew" is among the evidence
};

// One side's read drawing of a position, with the file's bytes when the package holds them.
struct DrawingSide {
  std::string_view file;
  const Loaded::Read& read;
  std::optional<std::string_view> bytes;
};

// The findings of two read drawings; without a unit on either side, only those of the files.
// With `kept` (built with the same tolerance profile), the comparison is taken from there.
DrawingChanges compare_drawings(const ChangeMaker& maker, const DrawingSide& a,
                                const DrawingSide& b, const ToleranceProfile& tolerance,
                                Comparisons* kept = nullptr);

// compare_drawings for a position whose two drawings were read; nothing for any other.
DrawingChanges drawing_changes(const ChangeMaker& maker, const Position& position,
                               const SideData* a, const SideData& b,
                               const ToleranceProfile& tolerance, Comparisons* kept = nullptr);

// Before the matches of `list` are made: `kept` lets go of the comparisons none of them takes and
// makes ahead, as jobs of `runner`, those of the positions' drawings held whole that it has room
// for (see Comparisons::keep_only).
void compare_ahead(std::span<const Position> list, const SideData* a, const SideData& b,
                   Comparisons& kept, const Runner& runner);

}  // namespace kavrin_engine
