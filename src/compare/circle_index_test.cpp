// The circle index visits every centre within reach of a query, for queries inside and outside
// the box of the centres, reaches from none to infinite, a reach that shrinks while visiting,
// centres that are not finite, and centres spread over a plate, a long strip and a single row.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "circle_index.hpp"

namespace kavrin_compare {
namespace {

TEST(CircleIndex, VisitsEveryCentreWithinReach) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  // The plate as it is, stretched along x and squeezed along y into a strip, or flat into a row.
  for (const Point scale : {Point{1, 1}, Point{20, 0.02}, Point{20, 0}})
  for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{400}}) {
    std::vector<std::pair<Point, std::size_t>> centres;
    for (std::size_t i = 0; i < n; ++i) {
      // Half on a grid of pitch 10 (rows and columns of equal x or y), half anywhere.
      const Point c = i % 2 ? Point{10.0 * double(i % 20), 10.0 * double(i / 20)}
                            : Point{200 * unit(random) - 20, 150 * unit(random)};
      centres.push_back({{c.x * scale.x, c.y * scale.y}, i});
    }
    centres.push_back({{nan, 5}, n});
    const ByCell index(centres);
    for (int k = 0; k < 300; ++k) {
      const Point p{(300 * unit(random) - 50) * scale.x, (250 * unit(random) - 50) * std::max(scale.y, 0.01)};
      for (const double start : {0.0, 0.001, 0.2, 10.0, 37.5, std::numeric_limits<double>::infinity()}) {
        // The reach shrinks to the nearest centre seen so far, as the circle pairing does.
        double reach = start;
        std::vector<std::size_t> seen;
        index.visit(p, reach, [&](std::size_t i) {
          seen.push_back(i);
          if (i < n) reach = std::min(reach, std::max(std::fabs(centres[i].first.x - p.x), std::fabs(centres[i].first.y - p.y)));
        });
        std::sort(seen.begin(), seen.end());
        EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), n));
        for (std::size_t i = 0; i < n; ++i) {
          const Point c = centres[i].first;
          if (std::fabs(c.x - p.x) <= reach && std::fabs(c.y - p.y) <= reach) {
            EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), i)) << "n " << n << " reach " << start;
          }
        }
      }
    }
  }
}

// A regular grid of centres (pitch 3, at 0 and far out at 1e6), queried from each centre and from
// points a reach away from it along an axis or both, or just beyond: the queries lie on and about
// the borders of the cells wherever the pitch and the cells drift apart.
TEST(CircleIndex, RegularGridQueriedAtAndAboutItsCentres) {
  for (const double origin : {0.0, -7.5, 1e6})
  for (const std::size_t side : {std::size_t{2}, std::size_t{9}, std::size_t{40}}) {
    std::vector<std::pair<Point, std::size_t>> centres;
    for (std::size_t i = 0; i < side * side; ++i)
      centres.push_back({{origin + 3.0 * double(i % side), origin + 3.0 * double(i / side)}, i});
    const ByCell index(centres);
    for (const double reach : {0.0, 0.01, 1.0, 1.5, 3.0, 4.5}) {
      for (const auto& [c, at] : centres)
        for (const Point off : {Point{0, 0}, Point{reach, 0}, Point{-reach, 0}, Point{0, reach}, Point{0, -reach},
                                Point{reach, -reach}, Point{-reach * (1 + 1e-15), reach}, Point{reach / 2, 1.5}}) {
          const Point p = c + off;
          std::vector<char> seen(centres.size(), 0);
          index.visit(p, reach, [&](std::size_t i) { seen[i] = 1; });
          for (const auto& [q, i] : centres)
            if (std::fabs(q.x - p.x) <= reach && std::fabs(q.y - p.y) <= reach) {
              EXPECT_TRUE(seen[i]) << origin << " " << side << " reach " << reach << " from " << at;
            }
        }
    }
  }
}

}  // namespace
}  // namespace kavrin_compare
