// A compact segment list gives back every segment whole, in order, whatever its kind.
#include <gtest/gtest.h>

#include <memory>

#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {
namespace {

void expect_same(const Seg& got, const Seg& want) {
  EXPECT_EQ(got.geo.variant, want.geo.variant);
  EXPECT_EQ(got.start, want.start);
  EXPECT_EQ(got.end, want.end);
  EXPECT_EQ(got.entity, want.entity);
  EXPECT_EQ(got.process, want.process);
}

TEST(SegList, GivesBackEverySegmentWholeInOrder) {
  const auto curve = std::make_shared<const curve::Curve>(curve::Curve{{{0, 0}, {1, 2}, {3, 1}}, {}, 0.5, 4});
  const auto empty_curve = std::make_shared<const curve::Curve>();
  // Kinds interleaved, so that each record must find its own place in the list of its kind.
  const std::vector<Seg> segs{
      {{Geo::Line{}}, 0, {0, 0}, {1, 0}, 1},
      {{Geo::Arc{2, 30, 1.5, {-1, 4}}}, 1, {0.7, 5}, {-2.9, 4.6}, 2},
      {{Geo::Circle{3, {5, 5}}}, 2, {8, 5}, {8, 5}, 1},
      {{curve}, 3, {0, 0}, {3, 1}, 2},
      {{Geo::Line{}}, 4, {1, 0}, {1, 1}, 255},
      {{Geo::Arc{0.5, -720, 6.2, {0, 0}}}, 5, {0.5, 0}, {0.49, -0.04}, 1},
      {{Geo::Circle{1e-9, {-7, 2}}}, 6, {-7, 2}, {-7, 2}, 2},
      {{empty_curve}, 4294967295u, {9, 9}, {9, 9}, 1},
  };
  const SegList list(segs);
  ASSERT_EQ(list.size(), segs.size());
  for (std::size_t k = 0; k < segs.size(); ++k) {
    SCOPED_TRACE(k);
    expect_same(list[k], segs[k]);
    EXPECT_EQ(list.kind(k), segs[k].geo.variant.index());
    EXPECT_EQ(list.start(k), segs[k].start);
    EXPECT_EQ(list.end(k), segs[k].end);
    EXPECT_EQ(list.entity(k), segs[k].entity);
    EXPECT_EQ(list.process(k), segs[k].process);
  }
  const std::vector<Seg> back = list;
  ASSERT_EQ(back.size(), segs.size());
  for (std::size_t k = 0; k < segs.size(); ++k) expect_same(back[k], segs[k]);

  // Dropping some of every kind keeps the others in their order, each with its own geometry.
  SegList kept = list;
  std::vector<std::uint32_t> asked;
  kept.erase_if([&](const Seg& s) {
    asked.push_back(s.entity);
    return s.entity % 3 == 1;
  });
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 4294967295u}));
  const std::size_t left[] = {0, 2, 3, 5, 6, 7};
  ASSERT_EQ(kept.size(), std::size(left));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    SCOPED_TRACE(k);
    expect_same(kept[k], segs[left[k]]);
  }
  EXPECT_TRUE(SegList().empty());
}

}  // namespace
}  // namespace kavrin_inspect
