// The coincidence against a plain implementation that measures every sample of every primitive
// against every contour whose widened box holds it: the same number, bit for bit, on plates whose
// holes, slots and edges lie on, near and just beyond the tolerance of the other side.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "kavrin_compare/coincidence.hpp"
#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;

double plain_covered(const std::vector<std::vector<Prim>>& x, const std::vector<std::vector<Prim>>& y,
                     double tolerance, double& total) {
  double covered = 0;
  for (const auto& prims : x)
    for (const Prim& q : prims) {
      const double length = prim_length(q);
      total += length;
      const auto points = samples(q);
      if (y.empty() || points.empty()) continue;
      std::size_t hits = 0;
      for (const Point& p : points) {
        bool hit = false;
        for (const auto& other : y) {
          Box box = extent(other);
          box = {{box.min.x - tolerance, box.min.y - tolerance}, {box.max.x + tolerance, box.max.y + tolerance}};
          if (!(p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y)) continue;
          for (const Prim& prim : other) hit = hit || point_to_prim(prim, p) <= tolerance;
        }
        hits += hit;
      }
      covered += length * double(hits) / double(points.size());
    }
  return covered;
}

double plain_coincidence(const Analysis& a, const Analysis& b, const Rigid& placement, double tolerance) {
  std::vector<std::vector<Prim>> mine, moved;
  for (const auto& c : a.contours) mine.emplace_back(c.prims.begin(), c.prims.end());
  for (const auto& c : b.contours) {
    auto& list = moved.emplace_back();
    for (const Prim& prim : c.prims) list.push_back(apply_inverse(placement, prim));
  }
  double total_a = 0, total_b = 0;
  const double covered_a = plain_covered(mine, moved, tolerance, total_a);
  const double covered_b = plain_covered(moved, mine, tolerance, total_b);
  const double total = total_a + total_b, covered = covered_a + covered_b;
  if (!(total > 0)) return 0;
  const double share = covered / total;
  return share > 1 ? 1 : (share > 0 ? share : 0);
}

// A plate with holes and a slot; `shift` moves some of them, by amounts around the tolerance.
Analysis plate(std::mt19937& random, double w, double h, double shift, double base) {
  std::uniform_real_distribution<double> unit(0, 1);
  Analysis out;
  out.contours.push_back(rectangle(base, base, w, h));
  for (int k = 0; k < 12; ++k) {
    const double dx = random() % 3 == 0 ? shift * unit(random) : 0;
    out.contours.push_back(hole(base + 5 + 5.0 * (k % 6) + dx, base + 5 + 5.0 * (k / 6), 2 + static_cast<double>(random() % 2) * shift));
  }
  out.contours.push_back(contour({line(base + 2, base + 20, base + 12 + shift, base + 20), arc(base + 12, base + 21, 1, 270, 450),
                                  line(base + 12, base + 22, base + 2, base + 22)}));
  return out;
}

TEST(CoincidenceDifferential, SameAsSampleBySample) {
  std::mt19937 random(5);
  constexpr double t = 0.01;
  for (int round = 0; round < 200; ++round) {
    const double base = round % 4 == 0 ? 1e6 : 0;
    const Analysis a = plate(random, 40, 30, 0, base);
    const double shift = (round % 5) * t * 0.6;  // 0, 0.6, 1.2, 1.8, 2.4 tolerances
    const Analysis b = plate(random, 40 + (round % 3) * 0.004, 30, shift, base);
    for (const Rigid& placement : {Rigid::identity(), turn(0, shift, 0), turn(180, 2 * base + 40, 2 * base + 30)}) {
      EXPECT_EQ(coincidence(a, b, placement, t), plain_coincidence(a, b, placement, t)) << "round " << round;
    }
  }
}

// Grids of holes against grids of holes and of arcs whose radii and centres differ by amounts
// on both sides of the tolerance, also far from the origin and laid as a long strip: the holes
// that no sample can hit are told apart from those that some samples hit.
TEST(CoincidenceDifferential, GridsOfCirclesNearTheTolerance) {
  constexpr double t = 0.01;
  for (const auto& [columns, rows] : {std::pair{6, 6}, std::pair{90, 2}})
  for (const double base : {0.0, 1e6})
    for (const double grow : {0.0, 0.5 * t, t, 1.01 * t, 3 * t})
      for (const double offset : {0.0, 0.5 * t, 2 * t}) {
        Analysis a, b;
        for (int i = 0; i < columns; ++i)
          for (int j = 0; j < rows; ++j) {
            const double x = base + 3.0 * i, y = base + 3.0 * j;
            a.contours.push_back(contour({circle(x, y, 1)}));
            b.contours.push_back((i + j) % 3 == 0 ? contour({arc(x + offset, y, 1 + grow, 0, 270)}, 0, 0, false)
                                                  : contour({circle(x + offset, y, 1 + grow)}));
          }
        EXPECT_EQ(coincidence(a, b, Rigid::identity(), t), plain_coincidence(a, b, Rigid::identity(), t))
            << base << " " << grow << " " << offset;
      }
}

// Primitives with an end or a centre that is not finite, whose samples the box of the rest passes
// over, against primitives of other kinds around them: the same number as sample by sample.
TEST(CoincidenceDifferential, PointsThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<Prim> odd = {line(0, 0, nan, 5), line(nan, 0, 0, 5), line(0, 0, inf, 5),
                                 circle(nan, 0, 1), arc(0, nan, 2, 0, 90), Prim{Prim::Curve{{{0, 0}, {nan, 1}, {0, 5}}}}};
  const std::vector<Prim> near = {line(0, 0, 0, 5), line(0, 0, 1, 5), circle(0, 2.5, 2.5), arc(0, 0, 2, 0, 90)};
  for (std::size_t i = 0; i < odd.size(); ++i)
    for (std::size_t j = 0; j < near.size(); ++j) {
      Analysis a, b;
      a.contours = {rectangle(-20, -20, 40, 40), contour({odd[i]}, 0, 1, false)};
      b.contours = {rectangle(-20, -20, 40, 40), contour({near[j], odd[i]}, 0, 1, false), contour({near[j]}, 0, 1, false)};
      EXPECT_EQ(coincidence(a, b, Rigid::identity(), 0.01), plain_coincidence(a, b, Rigid::identity(), 0.01))
          << i << " " << j;
      EXPECT_EQ(coincidence(b, a, Rigid::identity(), 0.01), plain_coincidence(b, a, Rigid::identity(), 0.01))
          << i << " " << j;
    }
}

// Strips of circles and slots large enough to be measured in parts, radii and centres off by
// amounts around the tolerance so that every part adds shares of its own: the share measured in
// parts, whatever order they run in, is the one measured in turn, bit for bit.
TEST(CoincidenceDifferential, InPartsAsInTurn) {
  constexpr double t = 0.01;
  Analysis a, b;
  for (int i = 0; i < 70'000; ++i) {
    const double x = 3.0 * (i % 500), y = 3.0 * (i / 500);
    const double r = 1 + 0.1 * (i % 7);
    a.contours.push_back(contour({circle(x, y, r)}));
    b.contours.push_back(i % 5 == 0 ? contour({line(x - 1, y - r, x + 1, y - r), arc(x + 1, y, r + 0.3 * t * (i % 3), 270, 450)}, 0, 0, false)
                                    : contour({circle(x + 0.5 * t * (i % 4), y, r + t * 0.01 * (i % 150))}));
  }
  b.contours.push_back(rectangle(-5, -5, 1510, 430));
  for (const Rigid& placement : {Rigid::identity(), turn(0, 0.3 * t, 0)}) {
    const double in_turn = coincidence(a, b, placement, t);
    for (const bool backwards : {false, true}) {
      std::vector<std::size_t> counts;
      const Parts parts = [&](std::size_t count, const std::function<void(std::size_t)>& part) {
        counts.push_back(count);
        for (std::size_t k = 0; k < count; ++k) part(backwards ? count - 1 - k : k);
      };
      EXPECT_EQ(coincidence(a, b, placement, t, parts), in_turn) << backwards;
      EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3})) << backwards;  // A's 70,000 primitives, B's 84,004
    }
    EXPECT_GT(in_turn, 0.1);
    EXPECT_LT(in_turn, 0.9);
  }
}

}  // namespace
}  // namespace kavrin_compare
