// The point grid finds every stored point within reach along both axes, also for queries at the
// border band of a cell, for large coordinates and for points and queries without a cell; the
// cell set answers whether the grid finds anything exactly as the grid does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "point_grid.hpp"

namespace kavrin_compare {
namespace {

using kavrin_geom::Point;

// Points on a lattice of half the reach (so that many lie exactly at the reach or at a cell's
// middle), nudged by an ulp or so, around a base that may be large.
std::vector<Point> points(std::mt19937& random, double reach, double base, std::size_t n) {
  std::vector<Point> out;
  for (std::size_t k = 0; k < n; ++k) {
    const auto at = [&] {
      double v = base + reach * 0.5 * static_cast<double>(random() % 41);
      for (auto nudge = random() % 3; nudge > 0; --nudge)
        v = std::nextafter(v, random() % 2 ? INFINITY : -INFINITY);
      return v;
    };
    out.push_back({at(), at()});
  }
  return out;
}

TEST(PointGrid, FindsEveryPointWithinReach) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(7);
  for (const double reach : {0.002, 0.5, 3.0})
    for (const double base : {0.0, -1000.25, 123456.789, 1e12, 0x1p60}) {
      auto stored = points(random, reach, base, 300);
      stored.push_back({nan, base});
      stored.push_back({INFINITY, base});
      PointGrid grid(reach), reserved(reach);
      reserved.reserve(stored.size());
      for (std::uint32_t i = 0; i < stored.size(); ++i) grid.insert(stored[i], i), reserved.insert(stored[i], i);
      for (const Point& q : points(random, reach, base, 300)) {
        std::vector<std::uint32_t> found, found_reserved;
        grid.near(q, found);
        // Room made beforehand changes nothing, not even the order.
        reserved.near(q, found_reserved);
        EXPECT_EQ(found_reserved, found);
        std::sort(found.begin(), found.end());
        for (std::uint32_t i = 0; i < stored.size(); ++i) {
          const bool within = std::fabs(stored[i].x - q.x) <= reach && std::fabs(stored[i].y - q.y) <= reach;
          const bool loose = !std::isfinite(stored[i].x);
          if (within || loose) {
            EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i))
                << "reach " << reach << " base " << base << " point " << i;
          }
        }
      }
    }
}

// A query that has no cell (not finite, or too far out for one) finds every stored point, those
// with a cell and those without, each once; so does every query of a grid whose reach is not
// finite.
TEST(PointGrid, AQueryWithoutACellFindsEveryPoint) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(3);
  auto stored = points(random, 0.5, 10.0, 200);
  stored.push_back({nan, 1});
  stored.push_back({1, INFINITY});
  stored.push_back({0x1p60, 0});
  std::vector<std::uint32_t> every(stored.size());
  for (std::uint32_t i = 0; i < every.size(); ++i) every[i] = i;
  for (const double reach : {0.5, std::numeric_limits<double>::infinity()}) {
    PointGrid grid(reach);
    for (std::uint32_t i = 0; i < stored.size(); ++i) grid.insert(stored[i], i);
    for (const Point q : {Point{nan, 0}, Point{0, -INFINITY}, Point{0x1p60, 0x1p60}}) {
      std::vector<std::uint32_t> found;
      grid.near(q, found);
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, every) << "reach " << reach << " query " << q.x << " " << q.y;
    }
  }
}

// Over lattices that put many points and queries at cell borders, large and loose points, empty
// sets and a reach that is not finite, the cell set finds something exactly when the grid does.
TEST(PointCells, FindsSomethingExactlyWhenTheGridDoes) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(11);
  for (const double reach : {0.002, 0.5, std::numeric_limits<double>::infinity()})
    for (const double base : {0.0, -1000.25, 1e12, 0x1p60})
      for (const std::size_t n : {0, 1, 40, 300})
        for (const bool with_loose : {false, true}) {
          auto stored = points(random, reach, base, n);
          if (with_loose) stored.push_back({nan, base});
          PointGrid grid(reach);
          PointCells cells(reach);
          cells.reserve(stored.size());
          for (std::uint32_t i = 0; i < stored.size(); ++i) grid.insert(stored[i], i), cells.insert(stored[i]);
          cells.seal();
          auto queries = points(random, reach * 3, base, 200);
          queries.push_back({nan, 0});
          queries.push_back({0x1p60, -0x1p60});
          for (const Point& q : queries) {
            std::vector<std::uint32_t> found;
            grid.near(q, found);
            EXPECT_EQ(cells.any_near(q), !found.empty())
                << "reach " << reach << " base " << base << " n " << n << " query " << q.x << " " << q.y;
          }
        }
}

}  // namespace
}  // namespace kavrin_compare
