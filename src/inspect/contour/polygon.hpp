#pragma once
// A closed polygon and the even-odd test of a point against it, with its edges bucketed by height
// when there are many.

#include <cstddef>
#include <vector>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_inspect::contours {

class Polygon {
 public:
  explicit Polygon(std::vector<kavrin_geom::Point> points);

  // Whether a horizontal ray from p to the right crosses the edges q0–q1, …, qn−1–q0 an odd number
  // of times (an edge counts when one end lies above p and the other not, and it meets the ray
  // strictly right of p).
  bool holds(kavrin_geom::Point p) const;

 private:
  bool toggles(std::size_t edge, kavrin_geom::Point p) const;
  std::size_t bucket(double y) const;

  std::vector<kavrin_geom::Point> points_;
  // Bucket b holds every edge whose heights meet [low + b·height, low + (b+1)·height]; none when
  // the polygon is small.
  double low_ = 0;
  double height_ = 0;
  std::size_t buckets_ = 0;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> edges_;
};

}  // namespace kavrin_inspect::contours
