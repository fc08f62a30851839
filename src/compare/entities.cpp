/*
 * Turns the model-space entities of a drawing into plain records and tells whether two lists of
 * such records agree, first place by place and then in any order. raw_entities brings one side to
 * a common unit through its factor, so both sides need it before they are compared. representation
 * moves A's points into B's frame once, and both tests then read them from the same Laid.
 */
#include "kavrin_compare/entities.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "kavrin_geom/angle.hpp"
#include "point_grid.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

namespace shape = kavrin_geom::shape;

Point on_arc(const shape::Arc& arc, double degrees) { return arc.centre + arc.radius * kavrin_geom::direction(degrees); }

std::optional<RawEntity> raw(const kavrin_geom::Entity& s) {
  if (const auto* line = s.get_if<shape::Line>()) return RawEntity{0, {}, {line->a, line->b}, 0};
  if (const auto* circle = s.get_if<shape::Circle>()) return RawEntity{1, {}, {circle->centre}, circle->radius};
  if (const auto* arc = s.get_if<shape::Arc>())
    return RawEntity{2, {}, {arc->centre, on_arc(*arc, arc->start), on_arc(*arc, arc->end)}, arc->radius};
  if (const auto* polyline = s.get_if<shape::Polyline>()) {
    RawEntity e{std::uint8_t(polyline->closed ? 3 : 4), {}, {}, 0};
    for (const auto& v : polyline->vertices) {
      e.points.push_back({v.x, v.y});
      e.measure += std::fabs(v.bulge);
    }
    return e;
  }
  // The axes are stored as end points rather than vectors, so that a placement can move them like
  // any other point.
  if (const auto* ellipse = s.get_if<shape::Ellipse>())
    return RawEntity{5, {}, {ellipse->centre, ellipse->centre + ellipse->major, ellipse->centre + ellipse->minor},
                     ellipse->end - ellipse->start};
  if (const auto* spline = s.get_if<shape::Spline>()) return RawEntity{6, {}, (*spline)->control, 0};
  return std::nullopt;
}

// The kinds whose measure is a length.
bool measure_scales(std::uint8_t kind) { return kind == 1 || kind == 2; }

struct Laid {
  std::span<const RawEntity> a;
  std::vector<std::vector<Point>> points;  // a's points in B's frame
  double tolerance = 0;

  bool near(Point p, Point q) const { return distance(p, q) <= tolerance; }

  bool equal(std::size_t i, const RawEntity& y, bool strict) const {
    const RawEntity& x = a[i];
    const auto& p = points[i];
    // Written as !(… <= tolerance) so that a measure that is not a number counts as unequal. The
    // size test must come before the loop, which indexes y.points by p's count.
    if (x.kind != y.kind || x.layer != y.layer || !(std::fabs(x.measure - y.measure) <= tolerance) ||
        p.size() != y.points.size())
      return false;
    bool in_place = true;
    for (std::size_t k = 0; k < p.size() && in_place; ++k) in_place = near(p[k], y.points[k]);
    if (in_place) return true;
    // A line drawn from its other end, (0,0)-(5,0) against (5,0)-(0,0), is equal only when not
    // strict: it breaks the order test but still pairs in the permutation.
    return !strict && x.kind == 0 && near(p[0], y.points[1]) && near(p[1], y.points[0]);
  }
};

// The corner of the box around the points; nothing for none or a point that is not finite.
Point corner(std::span<const Point> points) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (points.empty()) return {nan, nan};
  Point low = points[0];
  for (const Point& p : points) {
    if (!finite(p)) return {nan, nan};
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
  }
  return low;
}

// Each entity of A takes the lowest-numbered free equal of B. That this uses up B as well rests on
// the equal sizes checked by representation.
bool permutation(const Laid& laid, std::span<const RawEntity> b) {
  using Key = std::tuple<std::uint8_t, std::string_view, std::size_t>;
  std::map<Key, PointGrid> index;
  for (std::size_t j = 0; j < b.size(); ++j) {
    // Points that pair within the tolerance keep their corners within it on each axis, whatever
    // their order. At 0.001 the corners lie at most about 0.0014 apart, below the 0.002 given
    // here.
    auto slot = index.try_emplace(Key{b[j].kind, b[j].layer, b[j].points.size()}, 2 * laid.tolerance).first;
    slot->second.insert(corner(b[j].points), std::uint32_t(j));
  }
  std::vector<char> used(b.size(), 0);
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < laid.a.size(); ++i) {
    const RawEntity& x = laid.a[i];
    const auto slot = index.find(Key{x.kind, x.layer, x.points.size()});
    if (slot == index.end()) return false;
    found.clear();
    slot->second.near(corner(laid.points[i]), found);
    std::sort(found.begin(), found.end());
    const auto partner = std::find_if(found.begin(), found.end(),
                                      [&](std::uint32_t j) { return !used[j] && laid.equal(i, b[j], false); });
    if (partner == found.end()) return false;
    // Coincident duplicates in A thus need as many copies in B.
    used[*partner] = 1;
  }
  return true;
}

}  // namespace

std::vector<RawEntity> raw_entities(const kavrin_geom::Drawing& drawing, double factor) {
  std::vector<RawEntity> out;
  for (const auto& entity : drawing.entities) {
    if (entity.paper_space) continue;
    auto e = raw(entity);
    if (!e) continue;
    e->layer = drawing.layer(entity);
    for (Point& p : e->points) p = factor * p;
    // Bulges and parameter spans are not lengths, so a change of unit leaves them alone.
    if (measure_scales(e->kind)) e->measure *= factor;
    out.push_back(std::move(*e));
  }
  return out;
}

Representation representation(std::span<const RawEntity> a, std::span<const RawEntity> b,
                               const Rigid& placement, double tolerance) {
  // Equal sizes also make b[i] valid below. Two empty lists pass both tests.
  if (a.size() != b.size()) return {};
  Laid laid{a, {}, tolerance};
  for (const RawEntity& x : a) {
    auto& p = laid.points.emplace_back();
    for (const Point& q : x.points) p.push_back(apply(placement, q));
  }
  bool in_order = true;
  for (std::size_t i = 0; i < a.size() && in_order; ++i) in_order = laid.equal(i, b[i], true);
  // Entities equal place by place are already paired one to one, so the search runs only when the
  // order test fails.
  return {in_order, in_order || permutation(laid, b)};
}

}  // namespace kavrin_compare
