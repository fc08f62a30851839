/*
 * Checks the float rules at their edge values: signed zeros, infinities, NaNs of both signs, exact
 * halves and the largest finite double.
 */
#include "kavrin_geom/numeric.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace kavrin_geom {
namespace {

TEST(Numeric, TotalOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values{nan, 1.0, -0.0, -inf, 0.0, inf, -nan, -1.0};
  std::stable_sort(values.begin(), values.end(), total_order_less);
  // NaN equals nothing, itself included, and -0.0 == 0.0, so places 0, 3, 4 and 7 are told apart
  // by their sign bits.
  EXPECT_TRUE(std::isnan(values[0]) && std::signbit(values[0]));
  EXPECT_EQ(values[1], -inf);
  EXPECT_EQ(values[2], -1.0);
  EXPECT_TRUE(values[3] == 0 && std::signbit(values[3]));
  EXPECT_TRUE(values[4] == 0 && !std::signbit(values[4]));
  EXPECT_EQ(values[5], 1.0);
  EXPECT_EQ(values[6], inf);
  EXPECT_TRUE(std::isnan(values[7]) && !std::signbit(values[7]));
}

TEST(Numeric, NanIsPassedOverAndHalvesGoAway) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(max_skip_nan(nan, 2.0), 2.0);
  EXPECT_EQ(max_skip_nan(3.0, nan), 3.0);
  EXPECT_EQ(min_skip_nan(nan, -2.0), -2.0);
  EXPECT_EQ(max_skip_nan(1.0, 2.0), 2.0);
  EXPECT_EQ(min_skip_nan(1.0, 2.0), 1.0);
  EXPECT_EQ(round_half_away(2.5), 3.0);
  EXPECT_EQ(round_half_away(-2.5), -3.0);
  EXPECT_EQ(round_half_away(2.4999), 2.0);
  const double big = std::numeric_limits<double>::max();
  // big + big overflows to infinity, so each operand is halved before adding; -big + big is 0,
  // which is finite and takes the plain sum / 2.
  EXPECT_EQ(midpoint(big, big), big);
  EXPECT_EQ(midpoint(-big, big), 0.0);
  EXPECT_EQ(midpoint(1.0, 2.0), 1.5);
}

}  // namespace
}  // namespace kavrin_geom
