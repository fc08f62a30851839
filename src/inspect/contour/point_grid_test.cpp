// The point grid of the contour builder visits every stored point within reach of a query, also
// for queries at the border band of a cell and for large coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

using kavrin_geom::Point;

TEST(ContourPointGrid, VisitsEveryPointWithinReach) {
  std::mt19937 random(11);
  // A small lattice, and a wide one whose thousands of cells share tags and searches.
  for (const auto [side, count] : {std::pair{41u, 300u}, std::pair{400u, 6000u}})
  for (const double reach : {0.001, 0.25, 2.0})
    for (const double base : {0.0, -777.5, 98765.4321, 1e11, 0x1p62}) {
      // A lattice of half the reach, nudged by an ulp or so: many points lie at the reach.
      const auto at = [&] {
        double v = base + reach * 0.5 * static_cast<double>(random() % side);
        for (auto nudge = random() % 3; nudge > 0; --nudge)
          v = std::nextafter(v, random() % 2 ? INFINITY : -INFINITY);
        return v;
      };
      std::vector<Point> stored;
      PointGrid grid(reach);
      for (std::size_t i = 0; i < count; ++i) {
        stored.push_back({at(), at()});
        grid.insert(stored.back(), i);
      }
      for (int k = 0; k < 300; ++k) {
        const Point q{at(), at()};
        std::vector<std::size_t> seen;
        grid.visit_near(q, [&](std::size_t id) { seen.push_back(id); });
        std::sort(seen.begin(), seen.end());
        for (std::size_t i = 0; i < stored.size(); ++i) {
          if (std::hypot(stored[i].x - q.x, stored[i].y - q.y) <= reach) {
            EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), i))
                << "reach " << reach << " base " << base << " point " << i;
          }
        }
      }
    }
}

}  // namespace
}  // namespace kavrin_inspect::contours
