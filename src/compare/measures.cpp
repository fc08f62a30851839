#include "kavrin_compare/measures.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

using kavrin_geom::full_turn;
using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;
using kavrin_geom::reduce_radians;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int line_steps = 8;     // 9 points, both ends included
constexpr int circle_points = 32;
constexpr int arc_steps = 32;     // 31 inner points
constexpr std::size_t chain_samples = 64;

double angle_of(Point p, Point centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// An arc's start angle and sweep, each angle taken once (sweep() and signed_sweep() give these).
struct ArcTurn {
  double start = 0;
  double sweep = 0;  // in [0, 2π] (or not a number)
  bool counter_clockwise = false;
  double signed_sweep() const { return counter_clockwise ? sweep : -sweep; }
};

ArcTurn turn_of(const Prim::Arc& arc) {
  const double start = angle_of(arc.a, arc.c);
  const double end = angle_of(arc.b, arc.c);
  const bool ccw = counter_clockwise(arc);
  return {start, reduce_radians(ccw ? end - start : start - end), ccw};
}

// The angle from the arc's start to the direction `angle`, measured in the arc's direction.
double angle_from_start(const ArcTurn& turn, double angle) {
  return reduce_radians(turn.signed_sweep() > 0 ? angle - turn.start : turn.start - angle);
}

// The cosines and sines of a circle's sample angles, computed once at run time by the same calls
// that each sample would make (the volatile keeps the compiler from folding them otherwise).
const std::array<Point, circle_points>& circle_turns() {
  static const std::array<Point, circle_points> turns = [] {
    std::array<Point, circle_points> out;
    for (int k = 0; k < circle_points; ++k) {
      volatile double angle = full_turn * k / circle_points;
      out[static_cast<std::size_t>(k)] = {std::cos(angle), std::sin(angle)};
    }
    return out;
  }();
  return turns;
}

double to_segment(Point p, Point a, Point b) {
  const Point d = b - a;
  const double dd = dot(d, d);
  double t = 0;
  if (dd != 0) {
    t = dot(p - a, d) / dd;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
  }
  return distance(p, a + t * d);
}

void widen(Box& box, Point p) {
  box.min.x = min_skip_nan(box.min.x, p.x);
  box.min.y = min_skip_nan(box.min.y, p.y);
  box.max.x = max_skip_nan(box.max.x, p.x);
  box.max.y = max_skip_nan(box.max.y, p.y);
}

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

Box empty_box() { return Box{{infinity, infinity}, {-infinity, -infinity}}; }

bool counter_clockwise(const Prim::Arc& arc) {
  return (arc.b.y - arc.mid.y) * (arc.mid.x - arc.a.x) > (arc.mid.y - arc.a.y) * (arc.b.x - arc.mid.x);
}

double sweep(const Prim::Arc& arc) { return turn_of(arc).sweep; }

double signed_sweep(const Prim::Arc& arc) { return turn_of(arc).signed_sweep(); }

std::vector<Point> samples(const Prim& prim) {
  Sampler sampler;
  return sampler(prim);
}

const std::vector<Point>& Sampler::operator()(const Prim& prim) {
  static_assert(inner_arc_points == arc_steps - 1);
  std::vector<Point>& out = points_;
  out.clear();
  // The fixed counts are written in place, without a growth check for each point.
  if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) {
    out.resize(line_steps + 1);
    for (int k = 0; k < line_steps; ++k) out[std::size_t(k)] = line->a + (k / double(line_steps)) * (line->b - line->a);
    out[line_steps] = line->b;
  } else if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) {
    out.resize(circle_points);
    std::size_t k = 0;
    for (const Point turn : circle_turns()) out[k++] = {circle->c.x + circle->r * turn.x, circle->c.y + circle->r * turn.y};
  } else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
    const ArcTurn angles = turn_of(*arc);
    const double start = angles.start;
    const double turn = angles.signed_sweep();
    if (!arc_known_ || bits_of(start) != start_bits_ || bits_of(turn) != turn_bits_) {
      for (int k = 1; k < arc_steps; ++k) {
        const double angle = start + turn * k / arc_steps;
        turns_[std::size_t(k - 1)] = {std::cos(angle), std::sin(angle)};
      }
      arc_known_ = true, start_bits_ = bits_of(start), turn_bits_ = bits_of(turn);
    }
    out.resize(arc_steps + 2);
    std::size_t k = 0;
    for (const Point dir : turns_) out[k++] = {arc->c.x + arc->r * dir.x, arc->c.y + arc->r * dir.y};
    out[arc_steps - 1] = arc->a, out[arc_steps] = arc->mid, out[arc_steps + 1] = arc->b;
  } else {
    const auto& points = std::get<Prim::Curve>(prim.variant).points;
    if (points.empty()) return out;
    const std::size_t step = points.size() >= chain_samples ? points.size() / chain_samples : 1;
    for (std::size_t i = 0; i < points.size(); i += step) out.push_back(points[i]);
    out.push_back(points.back());
  }
  return out;
}

PrimDistance::PrimDistance(const Prim& prim) : prim_(&prim) {
  // The box: a line's or a chain's points (the nearest point of a segment lies in the box of its
  // ends), or the square around a circle's centre, widened for an arc by how far its ends lie off
  // its circle (a circle's nearest point lies on the circle, or p is the nearer to its centre).
  Box box = empty_box();
  if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) {
    // An end that is not a number makes every distance to the line not a number, which is
    // passed over: the box need not hold that end.
    box = {{std::min(line->a.x, line->b.x), std::min(line->a.y, line->b.y)},
           {std::max(line->a.x, line->b.x), std::max(line->a.y, line->b.y)}};
  } else if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) {
    const double half = std::fabs(circle->r);
    box = {{circle->c.x - half, circle->c.y - half}, {circle->c.x + half, circle->c.y + half}};
  } else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
    const ArcTurn angles = turn_of(*arc);
    start_ = angles.start;
    sweep_ = angles.sweep;
    forward_ = angles.signed_sweep() > 0;
    off_ = std::max(std::fabs(distance(arc->a, arc->c) - arc->r), std::fabs(distance(arc->b, arc->c) - arc->r));
    start_dir_ = arc->a - arc->c;
    end_dir_ = arc->b - arc->c;
    turn_ = forward_ ? 1 : -1;
    crosses_ = std::isfinite(sweep_) && finite(start_dir_) && finite(end_dir_) && dot(start_dir_, start_dir_) > 0 &&
               dot(end_dir_, end_dir_) > 0;
    const double half = std::max(arc->r, 0.0) + off_;
    box = {{arc->c.x - half, arc->c.y - half}, {arc->c.x + half, arc->c.y + half}};
  } else {
    for (const Point& p : std::get<Prim::Curve>(prim.variant).points) widen(box, p);
  }
  round_ = std::holds_alternative<Prim::Circle>(prim.variant) || std::holds_alternative<Prim::Arc>(prim.variant);
  low_ = box.min, high_ = box.max;
  box_size_ = std::fabs(low_.x) + std::fabs(low_.y) + std::fabs(high_.x) + std::fabs(high_.y);
  boxed_ = std::isfinite(box_size_);
}

int PrimDistance::within_angle(Point v) const {
  if (!crosses_) return -1;
  // The sine of the angle between v and an end's direction, in the arc's turn, by a cross
  // product; a sine of at least 1e-9 decides far above the rounding of the angles compared
  // otherwise (a few 1e-16), and the sweep tells which half turn the ends span.
  const double from_start = turn_ * (start_dir_.x * v.y - start_dir_.y * v.x);
  const double to_end = turn_ * (v.x * end_dir_.y - v.y * end_dir_.x);
  constexpr double least_sine2 = 1e-18;
  const double vv = dot(v, v);
  if (!(from_start * from_start > least_sine2 * dot(start_dir_, start_dir_) * vv) ||
      !(to_end * to_end > least_sine2 * dot(end_dir_, end_dir_) * vv))
    return -1;
  // Within a half turn or less: past the start and before the end. Within more: not in the rest,
  // which lies past the end and before the start.
  if (sweep_ <= std::numbers::pi) return from_start > 0 && to_end > 0;
  return !(from_start < 0 && to_end < 0);
}

double PrimDistance::at_least(Point p) const {
  const auto* arc = std::get_if<Prim::Arc>(&prim_->variant);
  return arc ? arc_at_least(p, *arc, distance(p, arc->c)) : -infinity;
}

double PrimDistance::arc_at_least(Point p, const Prim::Arc& arc, double to_centre) const {
  // Every point of the circle, the ends within off_ of it, lies at least |d - r| - off_ from p;
  // the margin covers the rounding of both measures, far above the few ulps they lose.
  const double margin =
      1e-12 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(arc.c.x) + std::fabs(arc.c.y) + std::fabs(arc.r) + off_) +
      1e-300;
  return std::fabs(to_centre - arc.r) - off_ - margin;
}

double PrimDistance::arc_distance(Point p, const Prim::Arc& arc, double to_centre) const {
  int within = within_angle(p - arc.c);
  if (within < 0) {
    const double angle = angle_of(p, arc.c);
    within = sweep_ >= reduce_radians(forward_ ? angle - start_ : start_ - angle);
  }
  if (within) return std::fabs(to_centre - arc.r);
  return min_skip_nan(distance(p, arc.a), distance(p, arc.b));
}

template <class Use>
auto PrimDistance::with_near(double limit, Use&& use) const {
  const Prim& prim = *prim_;
  if (const auto* line = std::get_if<Prim::Line>(&prim.variant))
    return use([&](Point p) { return to_segment(p, line->a, line->b) <= limit; });
  if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant))
    return use([&](Point p) { return std::fabs(distance(p, circle->c) - circle->r) <= limit; });
  if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant))
    return use([&](Point p) {
      const double to_centre = distance(p, arc->c);
      return !(arc_at_least(p, *arc, to_centre) > limit) && arc_distance(p, *arc, to_centre) <= limit;
    });
  return use([&](Point p) { return (*this)(p) <= limit; });
}

bool PrimDistance::within(Point p, double limit) const {
  if (box_gap(p) > limit) return false;
  return with_near(limit, [&](auto&& near) { return near(p); });
}

void PrimDistance::mark_within(std::span<const Point> points, double limit, std::span<char> hit) const {
  with_near(limit, [&](auto&& near) {
    for (std::size_t n = 0; n < points.size(); ++n)
      if (!hit[n]) hit[n] = !(box_gap(points[n]) > limit) && near(points[n]);
  });
}

namespace {

// Whether ||v| - r|, as hypot and a difference give it, is certainly no more than `limit`
// (at least 1e-100), for r ≥ 0: |v|² lies within [(r - l)², (r + l)²] for l a little below the
// limit. The slack covers the rounding of the squares and of hypot, far below it; tiny squares,
// where subnormal rounding would spoil the bound, and numbers out of range tell nothing.
bool off_circle_within(Point v, double r, double limit) {
  if (!(r >= 0)) return false;
  const double slack = 1e-12 * (limit + r);
  const double l = limit - slack;
  const double squared = v.x * v.x + v.y * v.y;
  const double low = r - l > 0 ? (r - l) * (r - l) : 0, high = (r + l) * (r + l);
  return squared >= 1e-200 && squared >= low * (1 + 1e-14) && squared <= high * (1 - 1e-14) &&
         std::isfinite(squared) && std::isfinite(high);
}

// Whether |v|, as hypot gives it, is certainly no more than `limit` (at least 1e-100).
bool length_within(Point v, double limit) {
  const double l = limit * (1 - 1e-12);
  const double squared = v.x * v.x + v.y * v.y;
  return squared <= l * l * (1 - 1e-14) && std::isfinite(l * l);
}

}  // namespace

bool PrimDistance::round_within(Point p, double limit) const {
  if (!(limit >= 1e-100) || !finite(p)) return false;
  const Prim& prim = *prim_;
  if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) return off_circle_within(p - circle->c, circle->r, limit);
  const auto& arc = std::get<Prim::Arc>(prim.variant);
  // The branch operator() takes, where the cross products tell it.
  const int within = within_angle(p - arc.c);
  if (within < 0) return false;
  if (within) return off_circle_within(p - arc.c, arc.r, limit);
  return length_within(p - arc.a, limit) || length_within(p - arc.b, limit);
}

double PrimDistance::operator()(Point p) const {
  const Prim& prim = *prim_;
  if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) return to_segment(p, line->a, line->b);
  if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant))
    return std::fabs(distance(p, circle->c) - circle->r);
  if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) return arc_distance(p, *arc, distance(p, arc->c));
  const auto& points = std::get<Prim::Curve>(prim.variant).points;
  double nearest = infinity;
  for (std::size_t i = 1; i < points.size(); ++i)
    nearest = min_skip_nan(nearest, to_segment(p, points[i - 1], points[i]));
  return nearest;
}

double point_to_prim(const Prim& prim, Point p) { return PrimDistance(prim)(p); }

namespace {

void widen(Box& box, const Prim& prim) {
  if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) {
    widen(box, {circle->c.x - circle->r, circle->c.y - circle->r});
    widen(box, {circle->c.x + circle->r, circle->c.y + circle->r});
  } else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
    widen(box, arc->a), widen(box, arc->mid), widen(box, arc->b);
    const ArcTurn angles = turn_of(*arc);
    const double turn = angles.sweep;
    const Point axis[] = {{arc->r, 0}, {0, arc->r}, {-arc->r, 0}, {0, -arc->r}};
    for (int k = 0; k < 4; ++k)
      if (angle_from_start(angles, k * (std::numbers::pi / 2)) <= turn) widen(box, arc->c + axis[k]);
  } else {
    for_each_key_point(prim, [&](Point p) { widen(box, p); });
  }
}

}  // namespace

Box prim_extent(const Prim& prim) {
  Box box = empty_box();
  widen(box, prim);
  return box;
}

Box extent(const PrimList& prims) {
  Box box = empty_box();
  for (const Prim& prim : prims) widen(box, prim);
  return box;
}

double prim_length(const Prim& prim) {
  if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) return distance(line->a, line->b);
  if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) return full_turn * circle->r;
  if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) return arc->r * sweep(*arc);
  const auto& points = std::get<Prim::Curve>(prim.variant).points;
  double sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) sum += distance(points[i - 1], points[i]);
  return sum;
}

namespace {

// The larger of `largest` (not a number, not -0) and the directed distance from x to y.
double farthest(const PrimList& x, const PrimList& y, double largest, Sampler& sample) {
  // The nearest distance is the least of all, in any order: the primitive whose box lies
  // nearest is measured first, and one whose box lies further than the nearest so far is not
  // measured at all (it would not change it). Once a sample comes no further than the largest
  // so far, what is nearer does not change the largest either, and a sample whose first
  // primitive lies certainly no further than the largest is not measured at all. The largest is
  // the same in any order of the samples: a primitive's first and last samples (a line's ends,
  // an arc's end and mid point) come first, where lists drift furthest apart.
  const std::span<const Prim> to = y.unpacked(sample.to);
  const std::vector<PrimDistance> to_y(to.begin(), to.end());
  std::vector<double> gaps;  // the bounds of the sample at hand, when there is more than one primitive
  if (to_y.size() > 1) gaps.resize(to_y.size());
  for (const Prim& prim : x.unpacked(sample.from)) {
    const std::vector<Point>& points = sample(prim);
    for (std::size_t n = 0; n < points.size(); ++n) {
      const Point p = points[n == 0 ? 0 : points.size() - n];
      double nearest = infinity;
      std::size_t first = 0;
      if (to_y.size() > 1)
        for (std::size_t k = 0; k < to_y.size(); ++k) {
          gaps[k] = to_y[k].box_gap(p);
          if (gaps[k] < gaps[first]) first = k;
        }
      if (!to_y.empty() && to_y[first].certainly_within(p, largest)) continue;
      const auto measure = [&](std::size_t k) {
        if (nearest > largest && (gaps.empty() || !(gaps[k] > nearest))) nearest = min_skip_nan(nearest, to_y[k](p));
      };
      if (!to_y.empty()) measure(first);
      for (std::size_t k = 0; k < to_y.size() && nearest > largest; ++k)
        if (k != first) measure(k);
      largest = max_skip_nan(largest, nearest);
    }
  }
  return largest;
}

}  // namespace

double directed_distance(const PrimList& x, const PrimList& y) {
  Sampler sampler;
  return farthest(x, y, 0, sampler);
}

double symmetric_distance(const PrimList& x, const PrimList& y) {
  Sampler sampler;
  return symmetric_distance(x, y, sampler);
}

// The way back starts from the way there: max(there, back) is the largest of both sample sets.
double symmetric_distance(const PrimList& x, const PrimList& y, Sampler& sampler) {
  return farthest(y, x, farthest(x, y, 0, sampler), sampler);
}

}  // namespace kavrin_compare
