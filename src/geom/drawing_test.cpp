#include "kavrin_geom/drawing.hpp"

#include <gtest/gtest.h>

namespace kavrin_geom {
namespace {

TEST(DrawingModel, CopyIsIndependent) {
  Drawing original;
  original.layers = {"CUT"};
  original.entities.push_back(Entity{"CUT",
                                     {"A", "B"},
                                     "1F",
                                     std::nullopt,
                                     shape::Polyline{{{0, 0, 0}, {1, 0, 0.5}}, true},
                                     7,
                                     false,
                                     true});
  original.problems.push_back(problem::MissingBlock{"X"});
  original.units = units::Stated{DrawingUnit::Inch};

  Drawing copy = original;
  EXPECT_EQ(copy.entities[0].block_path, original.entities[0].block_path);
  EXPECT_EQ(copy.entities[0].shape, original.entities[0].shape);
  EXPECT_EQ(copy.problems, original.problems);
  EXPECT_EQ(copy.units, original.units);

  std::get<shape::Polyline>(copy.entities[0].shape).vertices[0].x = 5;
  copy.entities[0].block_path[0] = "Z";
  EXPECT_EQ(std::get<shape::Polyline>(original.entities[0].shape).vertices[0].x, 0);
  EXPECT_EQ(original.entities[0].block_path[0], "A");
}

}  // namespace
}  // namespace kavrin_geom
