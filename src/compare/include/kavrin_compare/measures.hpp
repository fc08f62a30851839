#pragma once
// Measures of primitives: sample points, the distance from a point, the box, the length, and how
// far one primitive list strays from another. NaN values are passed over wherever a smallest or a
// largest is taken.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "kavrin_inspect/issue.hpp"
#include "kavrin_inspect/prim_list.hpp"

namespace kavrin_compare {

using kavrin_geom::Point;
using kavrin_inspect::Box;
using kavrin_inspect::Prim;
using kavrin_inspect::PrimList;

// The box of nothing: +infinity below, -infinity above.
Box empty_box();

// Points along the primitive: 9 on a line (both ends exact), 32 on a circle, 31 inside an arc
// followed by its start, mid point and end, and at most 65 of a chain (ending with its last).
std::vector<Point> samples(const Prim& prim);

// samples() of one primitive after another, into one buffer. An arc whose start angle and sweep
// have the same bits as those of the last arc sampled (a copy of it moved elsewhere, say) takes
// the cosines and sines of its inner samples from that arc: the same angles, so the same points.
class Sampler {
 public:
  // The points of `prim`, valid until the next call.
  const std::vector<Point>& operator()(const Prim& prim);

  // Room for the primitives of the two lists being measured (PrimList::unpacked).
  std::vector<Prim> from, to;

 private:
  static constexpr std::size_t inner_arc_points = 31;
  std::vector<Point> points_;
  bool arc_known_ = false;        // whether the fields below hold an arc's
  std::uint64_t start_bits_ = 0;  // its start angle
  std::uint64_t turn_bits_ = 0;   // its signed sweep
  std::array<Point, inner_arc_points> turns_{};  // the cosine and sine of each inner sample's angle
};

// The distance from p to the primitive; +infinity for a chain of fewer than 2 points.
double point_to_prim(const Prim& prim, Point p);

// point_to_prim for many points of one primitive: an arc's start angle and sweep are taken once
// (by the same calls), and whether a point lies within the arc's angle is told by cross
// products wherever its direction lies clearly apart from those of the arc's ends, so each
// distance has the same value as point_to_prim's. Holds the primitive by reference.
class PrimDistance {
 public:
  explicit PrimDistance(const Prim& prim);
  double operator()(Point p) const;
  // A bound that the distance does not fall below, without measuring angles: for an arc, the
  // distance of p from its circle less that of the arc's ends and the rounding; -infinity for
  // other kinds. Not a number when it cannot tell.
  double at_least(Point p) const;
  // Whether the distance is certainly no more than `limit`, told by squares without a root or an
  // angle, for a circle or an arc where the cross products tell the branch; false when it cannot
  // tell so (other kinds, a limit below 1e-100, a negative radius, numbers that are not finite
  // or too small).
  bool certainly_within(Point p, double limit) const { return round_ && round_within(p, limit); }
  // A bound that the distance does not fall below, without a root or an angle: how far p lies
  // outside a box around every point the distance is measured to, less the rounding;
  // -infinity when that box is not finite or there is none. Not a number when p is not finite.
  double box_gap(Point p) const {
    if (!boxed_) return -std::numeric_limits<double>::infinity();
    // The gaps are exact but for a rounding, the distances found within a few ulps of the
    // magnitudes; the margin lies far above both.
    const double gap = std::max(std::max(low_.x - p.x, p.x - high_.x), std::max(low_.y - p.y, p.y - high_.y));
    return gap - (1e-12 * (std::fabs(p.x) + std::fabs(p.y) + box_size_) + 1e-300);
  }
  // Whether the distance is no more than `limit`, told by the bounds above where they can: the
  // value of !(box_gap(p) > limit) && !(at_least(p) > limit) && (*this)(p) <= limit, with an
  // arc's centre distance measured once.
  bool within(Point p, double limit) const;
  // Marks each point not marked yet that lies within `limit`: within(points[n], limit) for each n
  // where hit[n] is 0, with the kind told once for all.
  void mark_within(std::span<const Point> points, double limit, std::span<char> hit) const;

 private:
  // 1 when the direction v from the centre lies within the arc's angle, 0 when it lies outside,
  // -1 when it lies too near the direction of an end (or the numbers do not allow telling).
  int within_angle(Point v) const;
  // at_least and operator() of an arc, given the distance of p from its centre.
  double arc_at_least(Point p, const Prim::Arc& arc, double to_centre) const;
  double arc_distance(Point p, const Prim::Arc& arc, double to_centre) const;
  bool round_within(Point p, double limit) const;  // certainly_within of a circle or an arc
  // use(near), near(p) telling for the primitive's kind whether p lies within the limit once
  // box_gap tells nothing (an arc's at_least asked first).
  template <class Use>
  auto with_near(double limit, Use&& use) const;

  const Prim* prim_;
  Point start_dir_{}, end_dir_{};  // from the arc's centre to its ends
  double turn_ = 0;                // +1 when forward, -1 otherwise
  bool crosses_ = false;           // whether cross products may tell the angle
  double start_ = 0;
  double sweep_ = 0;
  double off_ = 0;        // how far the arc's ends lie from its circle
  bool forward_ = false;  // the arc's angles grow from its start
  Point low_{}, high_{};  // the box of box_gap
  double box_size_ = 0;   // the sum of the magnitudes of its corners
  bool boxed_ = false;    // that box is finite
  bool round_ = false;    // a circle or an arc
};

// The box around the primitives; an arc counts with each axis point it passes.
Box extent(const PrimList& prims);
Box prim_extent(const Prim& prim);

double prim_length(const Prim& prim);

// The largest distance from a sample point of x to the nearest primitive of y: 0 when x has no
// samples, +infinity when y is empty and x is not.
double directed_distance(const PrimList& x, const PrimList& y);
// The larger of both directed distances.
double symmetric_distance(const PrimList& x, const PrimList& y);
// The same, sampling through `sampler` (so that its arcs carry over from call to call).
double symmetric_distance(const PrimList& x, const PrimList& y, Sampler& sampler);

// An arc runs counter-clockwise when it turns left at its mid point; its sweep lies in [0, 2π),
// signed negative for a clockwise arc.
bool counter_clockwise(const Prim::Arc& arc);
double sweep(const Prim::Arc& arc);
double signed_sweep(const Prim::Arc& arc);

}  // namespace kavrin_compare
