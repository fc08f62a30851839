#pragma once
// The arc that a polyline segment with a bulge describes.

#include <optional>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_geom {

struct BulgeArc {
  Point centre;
  double radius = 0;
  double start = 0;  // radians: the direction from the centre to the segment's first point
  double sweep = 0;  // radians, positive counter-clockwise
};

// The arc from a to b for a segment with this bulge; nothing when the bulge is exactly 0 or the
// points coincide (the segment is then a straight line, or empty).
std::optional<BulgeArc> bulge_arc(Point a, Point b, double bulge);

}  // namespace kavrin_geom
