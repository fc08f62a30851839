#include "kavrin_geom/drawing.hpp"

#include <gtest/gtest.h>

namespace kavrin_geom {
namespace {

TEST(DrawingModel, CopyIsIndependent) {
  Drawing original;
  original.layers = {"CUT"};
  Entity e = original.entity(shape::Polyline{{{0, 0, 0}, {1, 0, 0.5}}, true}, "CUT", "1F");
  const NameId blocks[] = {original.names.intern("A"), original.names.intern("B")};
  original.set_block_path(e, original.block_paths.intern(blocks));
  e.line = 7;
  original.entities.push_back(e);
  original.entities.push_back(original.entity(shape::Spline(shape::SplineCurve{{0, 0, 1, 1}, {{0, 0}, {1, 1}}, {}, 1, false}), "CUT"));
  original.problems.push_back(problem::MissingBlock{"X"});
  original.units = units::Stated{DrawingUnit::Inch};

  Drawing copy = original;
  EXPECT_EQ(copy.block_path(copy.entities[0]), (std::vector<std::string_view>{"A", "B"}));
  EXPECT_EQ(copy.entities[0].shape(), original.entities[0].shape());
  EXPECT_EQ(copy.entities[1].shape(), original.entities[1].shape());
  EXPECT_EQ(copy.problems, original.problems);
  EXPECT_EQ(copy.units, original.units);

  copy.entities[0].get_if<shape::Polyline>()->vertices[0].x = 5;
  (*copy.entities[1].get_if<shape::Spline>())->control[0].x = 5;
  copy.set_layer(copy.entities[0], "ETCH");
  EXPECT_EQ(original.entities[0].get_if<shape::Polyline>()->vertices[0].x, 0);
  EXPECT_EQ((*original.entities[1].get_if<shape::Spline>())->control[0].x, 0);
  EXPECT_EQ(original.layer(original.entities[0]), "CUT");
  EXPECT_EQ(copy.layer(copy.entities[0]), "ETCH");
}

// Names are kept once; handles come back as written, plain hexadecimal ones packed.
TEST(DrawingModel, NamesAndHandles) {
  Drawing d;
  const Entity a = d.entity(shape::Point{}, "CUT", "1F", "DASHED");
  const Entity b = d.entity(shape::Point{}, "CUT");
  EXPECT_EQ(d.layer_id(a), d.layer_id(b));
  EXPECT_EQ(d.linetype(a), "DASHED");
  EXPECT_EQ(d.linetype(b), std::nullopt);
  EXPECT_EQ(d.handle(b), std::nullopt);
  for (const char* text : {"0", "1F", "FFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "01F", "1f", "", "G7", "ÄB"}) {
    const Entity e = d.entity(shape::Point{}, "CUT", text);
    EXPECT_EQ(d.handle(e), std::optional<std::string>(text)) << text;
  }
  EXPECT_EQ(d.names.size(), 2u + 6u);  // CUT, DASHED and the six handles that are not plain
}

// Every shape comes back from an entity as given, through copies and moves between entities of
// other shapes, with its handle and names; an arc, which fills the room for a shape, holds its
// handle among its attributes and every other shape beside itself.
TEST(DrawingModel, EntitiesHoldEveryShapeWithItsNames) {
  const std::vector<Shape> shapes = {
      shape::Line{{1, 2}, {3, 4}},
      shape::Circle{{5, 6}, 7},
      shape::Arc{{1, 1}, 2, -90, 450},
      shape::Polyline{{{0, 0, 0}, {1, 0, 0.5}, {1, 1, -1}}, true},
      shape::Ellipse{{1, 2}, {3, 0}, {0, 1}, 0.5, 6},
      shape::Spline(shape::SplineCurve{{0, 0, 1, 1}, {{0, 0}, {1, 1}}, {1, 2}, 1, true}),
      shape::Text{"a text longer than any inline string buffer", {8, 9}, 2.5, 30},
      shape::Point{{-1, -2}},
      shape::Annotation{"12.5", false},
  };
  Drawing d;
  const NameId block = d.names.intern("B");
  std::vector<Entity> made;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    Entity e = d.entity(shapes[k], "L" + std::to_string(k % 2), k % 3 == 0 ? "1f" : "A" + std::to_string(k),
                        k % 2 ? std::optional<std::string_view>("DASHED") : std::nullopt);
    d.set_block_path(e, k % 2 ? d.block_paths.intern(std::span(&block, 1)) : 0);
    e.line = static_cast<std::uint32_t>(100 + k) & 0x3fffffffu;
    e.paper_space = k % 2;
    e.visible = k % 3 != 0;
    made.push_back(e);
  }
  const auto expect_as_made = [&](const Entity& e, std::size_t k, const char* how) {
    SCOPED_TRACE(std::string(how) + " " + std::to_string(k));
    EXPECT_EQ(e.kind(), shapes[k].index());
    EXPECT_EQ(e.shape(), shapes[k]);
    EXPECT_EQ(e.visit([](const auto& s) { return Shape{s}; }), shapes[k]);
    EXPECT_EQ(e.get_if<shape::Arc>() != nullptr, k == 2);
    EXPECT_EQ(e.holds<shape::Text>(), k == 6);
    EXPECT_EQ(d.handle(e), k % 3 == 0 ? "1f" : "A" + std::to_string(k));
    EXPECT_EQ(d.layer(e), "L" + std::to_string(k % 2));
    EXPECT_EQ(d.linetype(e), k % 2 ? std::optional<std::string_view>("DASHED") : std::nullopt);
    EXPECT_EQ(d.block_path(e), k % 2 ? std::vector<std::string_view>{"B"} : std::vector<std::string_view>{});
    EXPECT_EQ(e.line, 100 + k);
    EXPECT_EQ(e.paper_space, k % 2 == 1);
    EXPECT_EQ(e.visible, k % 3 != 0);
  };
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const std::size_t other = (k + 2) % shapes.size();  // an arc's place is taken by other shapes and back
    Entity copied = made[other];
    copied = made[k];
    expect_as_made(copied, k, "copy assigned");
    Entity moved = made[other];
    moved = std::move(copied);
    expect_as_made(moved, k, "move assigned");
    const Entity constructed(std::move(moved));
    expect_as_made(constructed, k, "move constructed");
    expect_as_made(Entity(made[k]), k, "copy constructed");
    expect_as_made(made[k], k, "the original");
  }
  std::vector<Entity> grown;
  for (int round = 0; round < 40; ++round) grown.insert(grown.end(), made.begin(), made.end());
  for (std::size_t i = 0; i < grown.size(); ++i) expect_as_made(grown[i], i % shapes.size(), "grown");
}

// Entities that differ only in their handles and shapes share one set of attributes, except arcs,
// whose handles are among them: an arc drawn directly has a set of its own, and the copies of an
// arc inserted through a block share theirs, however they take turns.
TEST(DrawingModel, AttributesAreKeptOnce) {
  Drawing d;
  std::vector<Entity> lines, arcs;
  for (int k = 0; k < 5000; ++k) {
    const std::string handle = std::to_string(k + 1);
    lines.push_back(d.entity(shape::Line{}, "CUT", handle));
    arcs.push_back(d.entity(shape::Arc{}, "CUT", handle));
  }
  EXPECT_EQ(d.attributes.size(), 1u + 1u + 5000u);  // the default, the lines', one per arc
  for (int k = 0; k < 5000; ++k) {
    const std::string handle = std::to_string(k + 1);
    ASSERT_EQ(d.handle(lines[k]), handle);
    ASSERT_EQ(d.handle(arcs[k]), handle);
    ASSERT_EQ(d.handle_id(lines[k]), d.handle_id(arcs[k]));
  }
  const NameId block = d.names.intern("B");
  const std::uint32_t path = d.block_paths.intern(std::span(&block, 1));
  const std::size_t before = d.attributes.size();
  std::vector<Entity> copies;
  for (int copy = 0; copy < 3000; ++copy) {
    for (const char* handle : {"A1", "A2", "A3", "A1"}) {
      Entity e{shape::Arc{}};
      d.set_attributes(e, {d.handle_id_of(handle), d.names.intern(copy % 2 ? "CUT" : "ETCH"), Drawing::no_name, path});
      copies.push_back(e);
    }
  }
  EXPECT_EQ(d.attributes.size(), before + 6u);  // each of the three handles on each of the two layers
  for (std::size_t i = 0; i < copies.size(); ++i) {
    ASSERT_EQ(d.handle(copies[i]), (std::array{"A1", "A2", "A3", "A1"}[i % 4]));
    ASSERT_EQ(d.layer(copies[i]), (i / 4) % 2 ? "CUT" : "ETCH");
    ASSERT_EQ(d.block_path(copies[i]), std::vector<std::string_view>{"B"});
  }
  Entity e = arcs[7];
  d.set_layer(e, "ETCH");
  EXPECT_EQ(d.layer(e), "ETCH");
  EXPECT_EQ(d.handle(e), "8");
  EXPECT_EQ(d.layer(arcs[7]), "CUT");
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
