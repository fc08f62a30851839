#pragma once
// One primitive of a contour, with a direction of travel.

#include <optional>
#include <variant>
#include <vector>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_inspect {

using kavrin_geom::Point;

// The alternative's index is the primitive's tag.
struct Prim {
  struct Line {
    Point a;  // start
    Point b;  // end
    bool operator==(const Line&) const = default;
  };
  // Runs from a through mid (halfway along) to b: counter-clockwise when that turns left.
  struct Arc {
    double r = 0;
    Point a;
    Point mid;
    Point b;
    Point c;  // centre
    bool operator==(const Arc&) const = default;
  };
  struct Circle {
    double r = 0;
    Point c;
    bool operator==(const Circle&) const = default;
  };
  struct Curve {
    std::vector<Point> points;  // in travel order
    bool operator==(const Curve&) const = default;
  };

  std::variant<Line, Arc, Circle, Curve> variant;

  // The single primitive that replaces first followed by second: collinear lines, or co-circular
  // arcs of one sense (a circle when they close the turn); nothing for every other pair.
  static std::optional<Prim> joined(const Prim& first, const Prim& second);
  bool operator==(const Prim&) const = default;
};

}  // namespace kavrin_inspect
