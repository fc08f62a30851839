#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "../geometry.hpp"
#include "build.hpp"

namespace kavrin_inspect::contours {

// A sweep in x that keeps the points within the best distance so far, ordered by y.
double smallest_distance(std::span<Point> points) {
  if (points.size() < 2) return 0;
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  double best = std::numeric_limits<double>::infinity();
  // The two ends of an open chain, the common case, need no sweep.
  if (points.size() == 2) {
    best = std::fmin(best, distance(points[1], points[0]));
    return std::isfinite(best) ? best : 0;
  }
  std::set<std::pair<double, std::size_t>> active;
  std::size_t tail = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = points[i];
    for (; tail < i && p.x - points[tail].x > best; ++tail) active.erase({points[tail].y, tail});
    for (auto it = active.lower_bound({p.y - best, 0}); it != active.end() && it->first <= p.y + best; ++it)
      best = std::fmin(best, distance(p, points[it->second]));
    active.insert({p.y, i});
  }
  return std::isfinite(best) ? best : 0;
}

}  // namespace kavrin_inspect::contours
