#pragma once
// The segments that one entity's shape gives, in millimetres.

#include <vector>

#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {

// The pieces of a Line, Circle, Arc, Polyline, Ellipse or Spline (none for other shapes), every
// coordinate first multiplied by scale, in `out` in place of what it held (so that one list
// serves every entity). False when a spline cannot be sampled.
bool pieces(const kavrin_geom::Entity& shape, double scale, std::size_t entity, std::uint8_t process,
            curve::SplineWork& work, std::vector<Seg>& out);

// Whether every number of the segment, its length included, is finite and within
// tolerances::max_magnitude.
bool measurable(const Seg& seg);

}  // namespace kavrin_inspect
