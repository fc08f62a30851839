#pragma once
// One quality finding of a measurement: its kind with the kind's parameter, the entities it
// names and the region it concerns.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/inline_vector.hpp"
#include "kavrin_inspect/layer_name.hpp"

namespace kavrin_inspect {

using kavrin_geom::Point;

// The smallest and the largest corner of a region, in millimetres.
struct Box {
  Point min;
  Point max;
  bool operator==(const Box&) const = default;
};

// The alternative's index is the kind's tag.
struct IssueKind {
  struct UnitsUnknown {
    bool operator==(const UnitsUnknown&) const = default;
  };
  struct UnitsUnsupported {
    std::int32_t code = 0;
    bool operator==(const UnitsUnsupported&) const = default;
  };
  struct OpenContour {
    double gap_mm = 0;
    bool operator==(const OpenContour&) const = default;
  };
  struct DuplicateEdge {
    std::uint32_t count = 0;
    bool operator==(const DuplicateEdge&) const = default;
  };
  struct ZeroSegment {
    bool operator==(const ZeroSegment&) const = default;
  };
  struct SelfIntersection {
    bool operator==(const SelfIntersection&) const = default;
  };
  struct Branching {
    std::uint32_t edges = 0;
    bool operator==(const Branching&) const = default;
  };
  struct LayerUnassigned {
    LayerName layer;  // held in one pointer, so that a finding of any kind stays small
    bool operator==(const LayerUnassigned&) const = default;
  };
  struct HiddenContent {
    std::uint32_t count = 0;
    bool operator==(const HiddenContent&) const = default;
  };

  std::variant<UnitsUnknown, UnitsUnsupported, OpenContour, DuplicateEdge, ZeroSegment,
               SelfIntersection, Branching, LayerUnassigned, HiddenContent>
      variant;

  // How the finding is shown and reported ("open_contour", ...).
  std::string_view name() const;
  // The order of findings in an analysis, lowest first.
  unsigned priority() const;
  bool operator==(const IssueKind&) const = default;
};

// Indices into a drawing's entities, two held in place. A measured drawing numbers its entities
// in 32 bits: it refuses one of more.
using EntityIndices = InlineVector<std::uint32_t, 2>;

struct Issue {
  IssueKind kind;
  EntityIndices entities;
  Box bbox;
  bool operator==(const Issue&) const = default;
};

}  // namespace kavrin_inspect
