/*
 * Merges two consecutive primitives into one where they continue each other: lines into a line,
 * arcs into an arc or a full circle. Prim::joined picks the case by type and gives nothing for
 * mixed pairs or other types. The order matters, since the result runs from the first's start to
 * the second's end.
 */
#include <cmath>

#include "../geometry.hpp"
#include "kavrin_inspect/prim.hpp"
#include "kavrin_inspect/tolerances.hpp"

namespace kavrin_inspect {
namespace {

constexpr double close = tolerances::merge;

std::optional<Prim> joined_lines(const Prim::Line& first, const Prim::Line& second) {
  const Point a = first.a;
  const Point e = second.b;
  // Refuses lines that turn by a right angle or more, and those of no length. The negated tests
  // here also refuse not-a-number.
  if (!(dot(first.b - first.a, second.b - second.a) > 0)) return std::nullopt;
  const double span = distance(a, e);
  if (!(span > 0)) return std::nullopt;
  const auto off_line = [&](Point p) { return std::fabs(cross(p - a, e - a)) / span; };
  // Only the distance from the line a–e is tested; that the two lines meet end to end is left to
  // the caller.
  if (!(off_line(first.b) <= close && off_line(second.a) <= close)) return std::nullopt;
  return Prim{Prim::Line{a, e}};
}

bool counter_clockwise(const Prim::Arc& arc) { return cross(arc.mid - arc.a, arc.b - arc.mid) > 0; }

// The signed angle from a to b about the centre, in the arc's sense.
double signed_sweep(const Prim::Arc& arc) {
  const double from = std::atan2(arc.a.y - arc.c.y, arc.a.x - arc.c.x);
  const double to = std::atan2(arc.b.y - arc.c.y, arc.b.x - arc.c.x);
  const bool ccw = counter_clockwise(arc);
  // Brings the difference into one turn: counter-clockwise from 170° to -170° is -340°, which
  // becomes 20°.
  double sweep = std::fmod(ccw ? to - from : from - to, full_turn);
  if (sweep < 0) sweep += full_turn;
  return ccw ? sweep : -sweep;
}

std::optional<Prim> joined_arcs(const Prim::Arc& first, const Prim::Arc& second) {
  if (!(distance(first.c, second.c) <= close && std::fabs(first.r - second.r) <= close))
    return std::nullopt;
  // With one sense for both, the two sweeps have the same sign and their sum is the whole sweep.
  if (counter_clockwise(first) != counter_clockwise(second)) return std::nullopt;
  const double total = signed_sweep(first) + signed_sweep(second);
  if (std::fabs(total) >= full_turn - tolerances::full_sweep) return Prim{Prim::Circle{first.r, first.c}};
  // Half the total sweep on from the start: two counter-clockwise quarter turns from 0° put mid at
  // 90°. The ends are kept as given, while mid is computed on the first arc's circle.
  const double mid_angle = std::atan2(first.a.y - first.c.y, first.a.x - first.c.x) + total / 2;
  const Point mid{first.c.x + first.r * std::cos(mid_angle), first.c.y + first.r * std::sin(mid_angle)};
  return Prim{Prim::Arc{first.r, first.a, mid, second.b, first.c}};
}

}  // namespace

std::optional<Prim> Prim::joined(const Prim& first, const Prim& second) {
  if (const auto* l1 = std::get_if<Line>(&first.variant))
    if (const auto* l2 = std::get_if<Line>(&second.variant)) return joined_lines(*l1, *l2);
  if (const auto* a1 = std::get_if<Arc>(&first.variant))
    if (const auto* a2 = std::get_if<Arc>(&second.variant)) return joined_arcs(*a1, *a2);
  return std::nullopt;
}

}  // namespace kavrin_inspect
