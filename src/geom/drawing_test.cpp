#include "kavrin_geom/drawing.hpp"

#include <gtest/gtest.h>

namespace kavrin_geom {
namespace {

TEST(DrawingModel, CopyIsIndependent) {
  Drawing original;
  original.layers = {"CUT"};
  Entity e = original.entity(shape::Polyline{{{0, 0, 0}, {1, 0, 0.5}}, true}, "CUT", "1F");
  const NameId blocks[] = {original.names.intern("A"), original.names.intern("B")};
  e.block_path = original.block_paths.intern(blocks);
  e.line = 7;
  original.entities.push_back(e);
  original.entities.push_back(original.entity(shape::Spline(shape::SplineCurve{{0, 0, 1, 1}, {{0, 0}, {1, 1}}, {}, 1, false}), "CUT"));
  original.problems.push_back(problem::MissingBlock{"X"});
  original.units = units::Stated{DrawingUnit::Inch};

  Drawing copy = original;
  EXPECT_EQ(copy.block_path(copy.entities[0]), (std::vector<std::string_view>{"A", "B"}));
  EXPECT_EQ(copy.entities[0].shape, original.entities[0].shape);
  EXPECT_EQ(copy.entities[1].shape, original.entities[1].shape);
  EXPECT_EQ(copy.problems, original.problems);
  EXPECT_EQ(copy.units, original.units);

  std::get<shape::Polyline>(copy.entities[0].shape).vertices[0].x = 5;
  std::get<shape::Spline>(copy.entities[1].shape)->control[0].x = 5;
  copy.set_layer(copy.entities[0], "ETCH");
  EXPECT_EQ(std::get<shape::Polyline>(original.entities[0].shape).vertices[0].x, 0);
  EXPECT_EQ(std::get<shape::Spline>(original.entities[1].shape)->control[0].x, 0);
  EXPECT_EQ(original.layer(original.entities[0]), "CUT");
  EXPECT_EQ(copy.layer(copy.entities[0]), "ETCH");
}

// Names are kept once; handles come back as written, plain hexadecimal ones packed.
TEST(DrawingModel, NamesAndHandles) {
  Drawing d;
  const Entity a = d.entity(shape::Point{}, "CUT", "1F", "DASHED");
  const Entity b = d.entity(shape::Point{}, "CUT");
  EXPECT_EQ(a.layer, b.layer);
  EXPECT_EQ(d.linetype(a), "DASHED");
  EXPECT_EQ(d.linetype(b), std::nullopt);
  EXPECT_EQ(d.handle(b), std::nullopt);
  for (const char* text : {"0", "1F", "FFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "01F", "1f", "", "G7", "ÄB"}) {
    const Entity e = d.entity(shape::Point{}, "CUT", text);
    EXPECT_EQ(d.handle(e), std::optional<std::string>(text)) << text;
  }
  EXPECT_EQ(d.names.size(), 2u + 6u);  // CUT, DASHED and the six handles that are not plain
}

// Many names, numbered ones among them (which differ in their last character only), each get the
// next id on first sight and the same id ever after, across the growth of the name table.
TEST(DrawingModel, ManyNamesKeepTheirIds) {
  Names names;
  const auto text = [](int k) {
    return k % 3 == 0 ? "L" + std::to_string(k) : "h" + std::to_string(k % 997) + char('a' + k % 26);
  };
  std::vector<NameId> first;
  for (int k = 0; k < 30000; ++k) first.push_back(names.intern(text(k)));
  for (int k = 0; k < 30000; ++k) {
    ASSERT_EQ(names.intern(text(k)), first[k]) << text(k);
    ASSERT_EQ(names[first[k]], text(k));
  }
  NameId next = 0;
  for (int k = 0; k < 30000; ++k)
    if (first[k] == next) ++next;
  EXPECT_EQ(next, names.size());  // ids were handed out in the order of first sight
  const std::size_t known = names.size();
  EXPECT_EQ(names.intern(""), known);
  EXPECT_EQ(names.intern(""), known);
}

}  // namespace
}  // namespace kavrin_geom
