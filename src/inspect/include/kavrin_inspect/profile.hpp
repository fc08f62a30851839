#pragma once
// What each layer of a drawing is for, how close end points must be to join, and the unit to
// assume.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_inspect {

// The role of a layer; the order is the value a segment carries.
enum class Process : std::uint8_t { Cut, Etch, Ignore };

// The process value of a segment whose layer the profile does not name.
inline constexpr std::uint8_t unassigned = 255;

using LayerMap = std::map<std::string, Process, std::less<>>;

struct Profile {
  LayerMap layers;         // exact, case-sensitive layer names
  double tolerance = 0.001;  // mm; used as given (keeping it positive is the builder's concern)
  std::optional<kavrin_geom::DrawingUnit> unit;  // when set, overrides the drawing's header

  // "CUT" is cut, "ETCH" is etch, 0.001 mm, no unit.
  static Profile cut_etch();
  bool operator==(const Profile&) const = default;
};

}  // namespace kavrin_inspect
