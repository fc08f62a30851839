#pragma once
// Placing a shape read in a record's own coordinates into drawing coordinates through an affine
// map, keeping it exact: circles and arcs stay circles and arcs under a similarity and become
// ellipses otherwise; a polyline with arcs is split when its arcs cannot stay arcs.

#include <vector>

#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/drawing.hpp"

namespace kavrin_io_dxf {

using kavrin_geom::Point;

// (x, y) ↦ (a·x + c·y + e, b·x + d·y + f); the linear part has the columns (a, b) and (c, d).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Point map(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point map_vector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double determinant() const { return a * d - b * c; }
  bool is_identity() const { return a == 1 && d == 1 && b == 0 && c == 0 && e == 0 && f == 0; }
  // This map applied after `inner`.
  Affine after(const Affine& inner) const;
};

using kavrin_geom::direction;
using kavrin_geom::radians_per_degree;
using kavrin_geom::reduce_degrees;

// Appends the placed shape, or one shape per segment of a split polyline.
void place(kavrin_geom::Shape shape, const Affine& map, std::vector<kavrin_geom::Shape>& out);

}  // namespace kavrin_io_dxf
