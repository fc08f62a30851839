// Block inserts: arrays, what an insert passes on to its block's entities, cycles, attributes,
// and the bounds on the work an expansion may do.
#include <gtest/gtest.h>

#include <numbers>

#include "../test_support.hpp"

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;
namespace problem = kavrin_geom::problem;
using kavrin_geom::Problem;
using test::Groups;

// Reads a drawing that is expected to succeed. ADD_FAILURE is used because the fatal ASSERT macros
// need a function returning void; the test therefore goes on with an empty drawing, and a test
// that indexes entities has to assert their number first.
kavrin_geom::Drawing read_ok(const Groups& entities, const Groups& blocks) {
  auto drawing = test::read_entities(entities, blocks);
  if (!drawing.ok()) {
    ADD_FAILURE() << "read failed at line " << drawing.error().line;
    return {};
  }
  return std::move(drawing).value();
}

// A minimal INSERT at the origin. The extra groups go at the end, so they may also start further
// records, as the ATTRIB and SEQEND of a test below do.
Groups insert(std::string_view block, Groups more = {}) {
  Groups out{{0, "INSERT"}, {2, std::string(block)}, {10, "0"}, {20, "0"}};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// Off the origin on the x axis, so that a scale or a rotation of the insert shows in the result.
const Groups point{{0, "POINT"}, {10, "1"}, {20, "0"}};

TEST(Inserts, ArrayOfCopies) {
  // Three columns 10 apart and two rows 20 apart, turned by 90 degrees, with x scale 2. The point
  // (1, 0) is scaled to (2, 0) and turned to (0, 2). The next column adds (0, 10) and gives (0,
  // 12); a scaled spacing would give (0, 22).
  const auto drawing =
      read_ok(insert("B", {{70, "3"}, {71, "2"}, {44, "10"}, {45, "20"}, {50, "90"}, {41, "2"}}),
              test::block("B", point));
  std::vector<kavrin_geom::Point> at;
  // The order of the copies counts: all columns of the first row come before the second row.
  for (const auto& e : drawing.entities) at.push_back(std::get<shape::Point>(e.shape()).at);
  // Rotated by 90 degrees: columns run along y, rows along −x; the spacing is not scaled.
  EXPECT_EQ(at, (std::vector<kavrin_geom::Point>{
                    {0, 2}, {0, 12}, {0, 22}, {-20, 2}, {-20, 12}, {-20, 22}}));
}

TEST(Inserts, WhatTheInsertPassesOn) {
  // The point and the insert around it are both on layer 0, which takes the layer of the enclosing
  // insert, so CUT has to pass through two levels to reach the point.
  const Groups blocks = test::block("INNER", {{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}});
  const Groups outer =
      test::block("OUTER", Groups{{0, "INSERT"}, {2, "INNER"}, {8, "0"}, {10, "5"}, {20, "0"}});
  Groups all = blocks;
  all.insert(all.end(), outer.begin(), outer.end());
  Groups entities = insert("OUTER", {{8, "CUT"}, {60, "1"}, {67, "1"}});
  // A loose point after the insert, without a layer of its own, shows that the layer and block
  // path of the insert do not carry over to the next record.
  entities.insert(entities.end(), {{0, "POINT"}, {10, "0"}, {20, "0"}});
  const auto drawing = read_ok(entities, all);
  ASSERT_EQ(drawing.entities.size(), 2u);
  const auto& inserted = drawing.entities[0];
  EXPECT_EQ(drawing.layer(inserted), "CUT");
  EXPECT_EQ(drawing.block_path(inserted), (std::vector<std::string_view>{"OUTER", "INNER"}));
  EXPECT_FALSE(inserted.visible);
  EXPECT_TRUE(inserted.paper_space);
  EXPECT_EQ(std::get<shape::Point>(inserted.shape()).at, (kavrin_geom::Point{5, 0}));
  EXPECT_EQ(drawing.layer(drawing.entities[1]), "0");
  EXPECT_TRUE(drawing.block_path(drawing.entities[1]).empty());
}

TEST(Inserts, AttributesFollowOnce) {
  const auto drawing = read_ok(insert("B", {{66, "1"}, {8, "TAGS"}, {41, "3"}, {70, "2"},
                                            {0, "ATTRIB"}, {10, "1"}, {20, "2"}, {1, "%%dA"},
                                            {0, "SEQEND"}, {0, "ATTRIB"}, {10, "7"}, {20, "7"}}),
                               test::block("B", point));
  // Two columns give two points, the attribute comes once although the insert is an array, and the
  // ATTRIB after SEQEND stands alone: 2 + 1 + 1 = 4.
  ASSERT_EQ(drawing.entities.size(), 4u);
  const auto& attribute = drawing.entities[2];
  // The attribute keeps its own position (1, 2) in spite of the insert's x scale of 3. Height and
  // rotation are 0 because the record has no groups 40 and 50.
  EXPECT_EQ(std::get<shape::Text>(attribute.shape()), (shape::Text{"°A", {1, 2}, 0, 0}));
  EXPECT_EQ(drawing.block_path(attribute), (std::vector<std::string_view>{"B"}));
  EXPECT_EQ(drawing.layer(attribute), "TAGS");
  EXPECT_TRUE(drawing.block_path(drawing.entities[3]).empty());  // a free attribute
}

TEST(Inserts, PolylineArcsUnderUnequalScales) {
  const auto drawing = read_ok(insert("B", {{41, "2"}}), test::block("B", {{0, "POLYLINE"},
                                                                           {5, "AB"}, {8, "CUT"},
                                                                           {0, "VERTEX"}, {10, "0"},
                                                                           {20, "0"}, {42, "1"},
                                                                           {0, "VERTEX"}, {10, "2"},
                                                                           {20, "0"}, {0, "VERTEX"},
                                                                           {10, "2"}, {20, "2"},
                                                                           {0, "SEQEND"}}));
  ASSERT_EQ(drawing.entities.size(), 2u);
  // A bulge of 1 is a half circle: from (0, 0) to (2, 0) it has centre (1, 0) and radius 1 and
  // runs from π to 2π. Doubling x moves the centre to (2, 0) and stretches only the radius along
  // x.
  EXPECT_EQ(std::get<shape::Ellipse>(drawing.entities[0].shape()),
            (shape::Ellipse{{2, 0}, {2, 0}, {0, 1}, std::numbers::pi, 2 * std::numbers::pi}));
  EXPECT_EQ(std::get<shape::Line>(drawing.entities[1].shape()), (shape::Line{{4, 0}, {4, 2}}));
  // Both pieces come from one POLYLINE, so each has to carry that record's layer, handle and line.
  for (const auto& e : drawing.entities) {
    EXPECT_EQ(drawing.layer(e), "CUT");
    EXPECT_EQ(drawing.handle(e), "AB");
    EXPECT_EQ(e.line, 6u);
  }
}

TEST(Inserts, MissingBlocksOncePerInsert) {
  // The missing block is named inside B, and B is placed twice, so the finding appears once for
  // each copy of B.
  const auto drawing = read_ok(insert("B", {{70, "2"}}), test::block("B", insert("GONE")));
  EXPECT_EQ(drawing.problems,
            (std::vector<Problem>{problem::MissingBlock{"GONE"}, problem::MissingBlock{"GONE"}}));
}

TEST(Inserts, BlockInsertingItself) {
  // The block inserts itself both before and after its point, so the cycle is met twice in each of
  // the two copies. It is still reported once, and the point after the first cycle is still read,
  // which gives two entities.
  Groups contents = insert("A");
  contents.insert(contents.end(), point.begin(), point.end());
  const Groups again = insert("A");
  contents.insert(contents.end(), again.begin(), again.end());
  const auto drawing = read_ok(insert("A", {{70, "2"}}), test::block("A", contents));
  EXPECT_EQ(drawing.problems, (std::vector<Problem>{problem::BlockCycle{"A"}}));
  EXPECT_EQ(drawing.entities.size(), 2u);
}

TEST(Inserts, ChainOfSixtyFiveBlocks) {
  Groups blocks;
  for (int level = 1; level <= 65; ++level) {
    // Every block inserts the next one and the last holds the point, so a drawing without entities
    // shows that the chain was cut before its end.
    const Groups inner = level < 65 ? insert("B" + std::to_string(level + 1)) : point;
    const Groups b = test::block("B" + std::to_string(level), inner);
    blocks.insert(blocks.end(), b.begin(), b.end());
  }
  const auto drawing = read_ok(insert("B1"), blocks);
  // B64 is still entered and B65 is refused. Nesting that is too deep is reported as a cycle,
  // though no block here inserts itself.
  EXPECT_EQ(drawing.problems, (std::vector<Problem>{problem::BlockCycle{"B65"}}));
  EXPECT_TRUE(drawing.entities.empty());
}

TEST(Inserts, EntityLimit) {
  // 1415 × 1415 copies pass 2,000,000 entities; reading of entities stops there for good.
  Groups entities = insert("B", {{70, "1415"}, {71, "1415"}});
  // 1415 × 1415 is 2,002,225, so the limit falls inside the array. This later point must not be
  // added either, which keeps the count at exactly 2,000,000.
  entities.insert(entities.end(), point.begin(), point.end());
  const auto drawing = read_ok(entities, test::block("B", point));
  EXPECT_EQ(drawing.entities.size(), 2'000'000u);
  EXPECT_EQ(drawing.problems, (std::vector<Problem>{problem::LimitExceeded{}}));
}

// A file read again with the number of entities it gave reads into one list of that number; a
// number too small or too large reads the same drawing all the same.
TEST(Inserts, ExpectedEntitiesReadTheSame) {
  // A layer of its own makes the comparison of layers below cover two different values.
  const Groups line{{0, "LINE"}, {8, "CUT"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "1"}};
  Groups blocks = point;
  blocks.insert(blocks.end(), line.begin(), line.end());
  Groups entities = insert("B", {{70, "300"}, {71, "200"}, {44, "3"}, {45, "3"}});
  entities.insert(entities.end(), line.begin(), line.end());
  const std::string file = test::text_file(test::drawing(entities, test::block("B", blocks)));
  const auto plain = read(file);
  ASSERT_TRUE(plain.ok());
  const std::size_t n = plain->entities.size();
  // Each of the 60,000 copies gives a point and a line, and one loose line follows, which makes
  // 120,001.
  ASSERT_EQ(n, 2u * 300 * 200 + 1);
  // The exact number, one far too small, and one 40,000 too large.
  for (const std::size_t expected : {n, std::size_t{1}, 40'000 + n}) {
    const auto again = read(file, expected);
    ASSERT_TRUE(again.ok()) << expected;
    // Fatal, because the loop below indexes both lists up to n.
    ASSERT_EQ(again->entities.size(), n) << expected;
    // The finished list holds no spare room, whatever number was expected.
    EXPECT_EQ(again->entities.capacity(), n) << expected;
    for (std::size_t k = 0; k < n; ++k) {
      // Fatal checks stop at the first difference instead of printing one failure for each of
      // 120,001 entities.
      ASSERT_EQ(again->entities[k].shape(), plain->entities[k].shape()) << expected << " " << k;
      ASSERT_EQ(again->layer(again->entities[k]), plain->layer(plain->entities[k])) << k;
      ASSERT_EQ(again->entities[k].line, plain->entities[k].line) << k;
    }
  }
}

TEST(Inserts, WorkBoundedWithoutEntities) {
  // Huge arrays of empty blocks, fanned out through nesting, of records that give no entity,
  // and of missing blocks: each ends early with one limit finding.
  const Groups huge{{70, "32767"}, {71, "32767"}};
  Groups nested = test::block("EMPTY", {});
  // FAN2 repeats FAN1, which repeats EMPTY. With the array at the top this multiplies to about
  // 1.2e27 visits, so a bound on each single array would not be enough.
  for (const auto& [name, inner] : {std::pair{"FAN1", "EMPTY"}, std::pair{"FAN2", "FAN1"}}) {
    const Groups b = test::block(name, insert(inner, huge));
    nested.insert(nested.end(), b.begin(), b.end());
  }
  const std::pair<std::string_view, Groups> cases[] = {
      {"EMPTY", test::block("EMPTY", {})},
      {"FAN2", nested},
      {"EMPTY", test::block("EMPTY", {{0, "ATTDEF"}, {0, "3DFACE"}})},
      {"EMPTY", test::block("EMPTY", insert("GONE"))},
  };
  for (const auto& [top, blocks] : cases) {
    const auto drawing = read_ok(insert(top, huge), blocks);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(drawing.problems.empty());
    EXPECT_EQ(drawing.problems.back(), Problem{problem::LimitExceeded{}});
    // These cases give no entities, so the entity limit cannot stop them; the lists of findings
    // and uninterpreted records have to stay bounded as well.
    EXPECT_LT(drawing.uninterpreted.size() + drawing.problems.size(), 10'000'000u);
  }
}

}  // namespace
}  // namespace kavrin_io_dxf
