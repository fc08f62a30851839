#include "kavrin_geom/bulge_arc.hpp"

#include <cmath>

namespace kavrin_geom {
namespace {

// The midpoint of p and q without overflow: halves are added when a sum could overflow.
double midpoint(double p, double q) {
  constexpr double half_max = 8.988465674311579e307;
  if (std::fabs(p) <= half_max && std::fabs(q) <= half_max) return (p + q) * 0.5;
  return p * 0.5 + q * 0.5;
}

}  // namespace

std::optional<BulgeArc> bulge_arc(Point a, Point b, double bulge) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0 || chord == 0) return std::nullopt;
  const double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  // Signed distance from the chord's midpoint to the centre along the chord's left normal.
  const double offset = chord * (1 - bulge * bulge) / (4 * bulge);
  const Point centre{midpoint(a.x, b.x) - dy / chord * offset,
                     midpoint(a.y, b.y) + dx / chord * offset};
  return BulgeArc{centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), 4 * std::atan(bulge)};
}

}  // namespace kavrin_geom
