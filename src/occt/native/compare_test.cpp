// Comparing models of the fixture set through the real host.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kavrin_solid/compare.hpp"
#include "kavrin_solid/read.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

using namespace kavrin_solid::compare;
using kavrin_solid::read::Model;
using testing::fixture;

// Reads pairs of fixtures through a real host and checks the verdicts, motions, volumes and hole
// changes that compare gives for them. Each test gets its own host in SetUp, and a fatal failure
// there keeps the test body from running. Both models of a pair are read with the same kernel that
// then compares them, because their handles belong to that kernel. The number of shapes made is
// measured as well, so the tests also pin down which comparisons must get by without new shapes.
class Compare_ : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_ = testing::started();
    ASSERT_TRUE(kernel_);
  }
  Model model(const std::string& name) {
    auto read = kavrin_solid::read::read(fixture(name), *kernel_);
    if (!read.ok()) {
      // ADD_FAILURE records the failure and goes on, which a function that returns a value needs:
      // the ASSERT macros work only where the function returns void.
      ADD_FAILURE() << name << ": " << read.error().text;
      return {};
    }
    return std::move(read).value();
  }
  // The comparison of two fixtures, and how many shapes the kernel made for it.
  std::pair<Comparison, std::uint32_t> compared(const std::string& a, const std::string& b,
                                                double tol = 0.001) {
    const Model ma = model(a);
    const Model mb = model(b);
    // The first mark is taken after both reads, so shapes made by the imports do not count in the
    // difference.
    const auto before = testing::must(kernel_->mark());
    auto result = compare(*kernel_, ma, mb, tol);
    const auto after = testing::must(kernel_->mark());
    return {testing::must(std::move(result)), after - before};
  }
  Pair only(const std::string& a, const std::string& b, double tol = 0.001) {
    auto [c, made] = compared(a, b, tol);
    EXPECT_EQ(c.pairs.size(), 1u) << a << " " << b;
    // The check above does not leave the function, so an empty list has to be caught before the
    // first pair is taken.
    return c.pairs.empty() ? Pair{} : c.pairs[0];
  }
  std::unique_ptr<Native> kernel_;
};

TEST_F(Compare_, SameMovedAndTurned) {
  const Pair same = only("plate.step", "plate.step");
  EXPECT_EQ(same.verdict, Verdict::Same);
  EXPECT_FALSE(same.motion);

  const Pair moved = only("box.step", "box-moved.step");
  EXPECT_EQ(moved.verdict, Verdict::Same);
  ASSERT_TRUE(moved.motion);
  EXPECT_NEAR(moved.motion->distance, 10, 1e-9);
  EXPECT_NEAR(moved.motion->angle, 0, 1e-9);
  // m[3] is the x part of the translation, so the whole distance of 10 lies along x.
  EXPECT_NEAR(moved.alignment.m[3], 10, 1e-9);

  const Pair half = only("asymmetric.step", "asymmetric-half-turn.step");
  EXPECT_EQ(half.verdict, Verdict::Same);
  ASSERT_TRUE(half.motion);
  EXPECT_NEAR(half.motion->distance, 0, 1e-9);
  EXPECT_NEAR(half.motion->angle, std::numbers::pi, 1e-6);

  const Pair placed = only("cube.step", "cube-placed-turned.step");
  EXPECT_EQ(placed.verdict, Verdict::Same);
  ASSERT_TRUE(placed.motion);
  EXPECT_NEAR(placed.motion->angle, std::numbers::pi / 6, 1e-6);

  // A cube maps onto itself under quarter turns, so its shape alone does not settle how it was
  // turned.
  EXPECT_EQ(only("cube.step", "cube-turned.step").verdict, Verdict::PoseUnclear);
}

TEST_F(Compare_, ChangedBodies) {
  const Pair bore = only("plate.step", "plate-bore10.step");
  EXPECT_EQ(bore.verdict, Verdict::Changed);
  // The bore grows from radius 4 to 5 through a thickness of 5, so pi * (25 - 16) * 5 = 45 pi,
  // about 141.4, is removed and nothing is added.
  EXPECT_NEAR(bore.removed_volume, std::numbers::pi * (25 - 16) * 5, 1e-6);
  EXPECT_EQ(bore.added_volume, 0);
  EXPECT_FALSE(bore.added_shape);
  EXPECT_TRUE(bore.removed_shape);
  ASSERT_TRUE(bore.sizes);
  // The sizes lie in pairs for each axis, a at 0, 2 and 4 and b at 1, 3 and 5; a wider bore leaves
  // all three outer sizes alike.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR((*bore.sizes)[2 * axis], (*bore.sizes)[2 * axis + 1], 1e-9);
  ASSERT_EQ(bore.holes.size(), 1u);
  EXPECT_EQ(bore.holes[0].kind, HoleChangeKind::Diameter);
  EXPECT_NEAR(*bore.holes[0].value_a, 8, 1e-9);
  EXPECT_NEAR(*bore.holes[0].value_b, 10, 1e-9);

  EXPECT_EQ(only("box.step", "box-thicker.step", 0.001).verdict, Verdict::WithinTolerance);
  EXPECT_EQ(only("box.step", "box-thicker.step", 0.0001).verdict, Verdict::Changed);
  // A tolerance that is not a number must not let a difference pass, although every ordered
  // comparison with it is false.
  EXPECT_EQ(only("box.step", "box-thicker.step", std::nan("")).verdict, Verdict::Changed);

  const Pair mirror = only("bracket-left.step", "bracket-right.step");
  EXPECT_TRUE(mirror.mirror);
  EXPECT_EQ(mirror.verdict, Verdict::Changed);
}

TEST_F(Compare_, SheetsAndRepeatedInstances) {
  auto [sheet, sheet_made] = compared("sheet.step", "box.step");
  ASSERT_EQ(sheet.pairs.size(), 1u);
  EXPECT_EQ(sheet.pairs[0].verdict, Verdict::NotCompared);
  EXPECT_EQ(sheet_made, 0u);

  // The base and the first screw are evaluated (two placed bodies and at least three booleans
  // each); the other three screws copy the first answer without a kernel call.
  auto [screws, screws_made] = compared("screws.step", "screws.step");
  ASSERT_EQ(screws.pairs.size(), 5u);
  for (std::uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(screws.pairs[k].verdict, Verdict::Same);
    EXPECT_EQ(screws.pairs[k].occurrence_a, k);
    EXPECT_EQ(screws.pairs[k].occurrence_b, k);
  }
  // Two evaluations at 2 + 3 shapes or more give at least 10; a third one would bring the count to
  // 15.
  EXPECT_GE(screws_made, 10u);
  EXPECT_LT(screws_made, 15u);

  // With identical bytes, bodies placed alike are the same without booleans.
  const Model a = model("screws.step");
  const auto before = testing::must(kernel_->mark());
  const auto shortcut = testing::must(compare(*kernel_, a, a, 0.001, true));
  EXPECT_EQ(testing::must(kernel_->mark()), before);
  for (const Pair& p : shortcut.pairs) EXPECT_EQ(p.verdict, Verdict::Same);

  auto [moved, moved_made] = compared("screws.step", "screws-one-moved.step");
  std::size_t moves = 0;
  for (const Pair& p : moved.pairs) moves += p.motion.has_value();
  EXPECT_EQ(moves, 1u);
}

}  // namespace
}  // namespace kavrin_occt
