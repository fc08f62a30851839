// Planar face outlines of the generated fixtures through the real host.

#include <gtest/gtest.h>

#include <cmath>

#include "kavrin_solid/outline.hpp"
#include "kavrin_solid/read.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

using namespace kavrin_solid::outline;
using testing::fixture;

struct Counted {
  int lines = 0, circles = 0, arcs = 0;
};

Counted count(const Outline& o) {
  Counted c;
  for (const auto& piece : o.pieces) {
    // Each test adds 0 or 1, so a piece raises one count at most.
    c.lines += std::holds_alternative<Line>(piece);
    c.circles += std::holds_alternative<Circle>(piece);
    c.arcs += std::holds_alternative<Arc>(piece);
  }
  return c;
}

class Outlines : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_ = testing::started();
    ASSERT_TRUE(kernel_);
  }
  // The outlines of the model's first part. Read and kernel failures are recorded here and give
  // nullopt. A shape that has no outlines also gives nullopt, but without a recorded failure, and
  // the last test relies on that.
  std::optional<std::vector<Outline>> of(const std::string& name) {
    auto model = kavrin_solid::read::read(fixture(name), *kernel_);
    if (!model.ok()) {
      ADD_FAILURE() << name << ": " << model.error().text;
      return std::nullopt;
    }
    auto found = outlines(*kernel_, model->parts.at(0).shape);
    if (!found.ok()) {
      ADD_FAILURE() << name << ": " << found.error().text;
      return std::nullopt;
    }
    return *found;
  }
  std::unique_ptr<Native> kernel_;
};

TEST_F(Outlines, ThePlateHasTwoOppositeOutlines) {
  const auto plate = of("plate.step");
  ASSERT_TRUE(plate);
  ASSERT_EQ(plate->size(), 2u);
  for (const auto& o : *plate) {
    const Counted c = count(o);
    EXPECT_EQ(c.lines, 4);
    EXPECT_EQ(c.circles, 1);
    EXPECT_NEAR(std::abs(o.normal[2]), 1, 1e-12);
    // Away from the material: up on the top face, down on the bottom one.
    EXPECT_EQ(o.normal[2] > 0, o.origin[2] > 2.5);
  }
  EXPECT_LT((*plate)[0].normal[2] * (*plate)[1].normal[2], 0);
}

TEST_F(Outlines, RoundedCornerArcsRunCounterClockwiseOverTheCorner) {
  const auto plate = of("plate-rounded.step");
  ASSERT_TRUE(plate);
  ASSERT_EQ(plate->size(), 2u);
  for (const auto& o : *plate) {
    ASSERT_EQ(count(o).arcs, 1);
    for (const auto& piece : o.pieces) {
      const auto* arc = std::get_if<Arc>(&piece);
      if (!arc) continue;
      // The end angle may be smaller than the start, and fmod keeps the sign. From 3π/2 to 0 gives
      // -3π/2, and adding a full turn makes it π/2.
      double sweep = std::fmod(arc->end - arc->start, 2 * M_PI);
      if (sweep < 0) sweep += 2 * M_PI;
      EXPECT_NEAR(sweep, M_PI / 2, 1e-9);  // a quarter turn, not three
    }
  }
}

TEST_F(Outlines, ShapesWithAndWithoutOutlines) {
  const auto cylinder = of("cylinder.step");
  ASSERT_TRUE(cylinder);
  ASSERT_EQ(cylinder->size(), 2u);
  for (const auto& o : *cylinder) EXPECT_EQ(count(o).circles, 1);
  const auto prism = of("prism.step");
  ASSERT_TRUE(prism);
  // The largest side stands over the 50 mm hypotenuse and has no parallel face opposite, so there
  // is one outline, not two.
  EXPECT_EQ(prism->size(), 1u);
  for (const char* none : {"sphere.step", "plate-spline.step", "plate-ellipse.step"}) {
    const auto found = of(none);
    // Nothing at all is expected here, not an empty list: an empty vector inside the optional
    // would count as true and fail.
    EXPECT_FALSE(found) << none;
  }
}

}  // namespace
}  // namespace kavrin_occt
