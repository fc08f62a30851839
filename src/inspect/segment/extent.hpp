#pragma once
// The points whose bounding box is a segment's, given one at a time, so that boxes are gathered
// without a list of them.

#include "../geometry.hpp"
#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {

// Calls add(p) for each point of Seg::extent, in its order.
template <class Add>
void visit_extent(const Seg& s, Add&& add) {
  switch (s.geo.variant.index()) {
    case Geo::tag<Geo::Circle>: {
      const auto& c = std::get<Geo::Circle>(s.geo.variant);
      add(Point{c.centre.x - c.radius, c.centre.y - c.radius});
      add(Point{c.centre.x + c.radius, c.centre.y + c.radius});
      return;
    }
    case Geo::tag<Geo::Curve>: {
      const auto& c = std::get<Geo::Curve>(s.geo.variant);
      for (Point p : c->points) add(p);
      for (Point p : c->extremes) add(p);
      return;
    }
    default: break;
  }
  add(s.start);
  add(s.end);
  if (const auto* a = std::get_if<Geo::Arc>(&s.geo.variant))
    for (double angle : {0.0, 90.0, 180.0, 270.0})
      if (a->sweep >= reduce_degrees(angle - a->start_deg) * radians_per_degree)
        add(a->centre + a->radius * direction(angle));
}

// Adds the segment's extent to the bounds.
inline void add_extent(Bounds& bounds, const Seg& s) {
  visit_extent(s, [&](Point p) { bounds.add(p); });
}

}  // namespace kavrin_inspect
