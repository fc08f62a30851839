/*
 * Checks how small hand-built analyses become fingerprints, when they yield none, and how a
 * missing or equal fingerprint shows in the likeness of two items.
 */
#include "kavrin_pairing/item.hpp"

#include <gtest/gtest.h>

#include "test_fixtures.hpp"

namespace kavrin_pairing {
namespace {

using fixtures::contour;
using fixtures::measured;
using kavrin_inspect::Process;

TEST(SummaryOf, OfAMeasuredDrawing) {
  // The contours come unsorted, and the two of length 40 are ordered by area, 100 before 90.
  // Without zeroing, the open contour's 999 would win as largest. The etch lengths add up to 12 +
  // 8 = 20, and the ignored contour enters no field although it is the longest.
  const auto s = summary(measured({
      contour(40, 90, 1),
      contour(100, 300),
      contour(40, 100, 1),
      contour(60, 999, 2, Process::Cut, false),  // open: no area, still counted
      contour(12, 0, 0, Process::Etch, false),
      contour(8, 0, 0, Process::Etch, false),
      contour(500, 900, 0, Process::Ignore),
  }));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->contours, (std::vector<LengthArea>{{100, 300}, {60, 0}, {40, 100}, {40, 90}}));
  EXPECT_EQ(s->depths, (std::vector<std::uint32_t>{1, 2, 1}));
  EXPECT_EQ(s->largest, (LengthArea{100, 300}));
  EXPECT_EQ(s->etch_count, 2u);
  EXPECT_EQ(s->etch_length, 20.0);
}

TEST(SummaryOf, LargestByAreaThenLength) {
  // Area 200 ties the first two, so length 80 beats 50; the longest contour loses on its area of
  // 100.
  const auto s = summary(measured({contour(50, 200), contour(80, 200), contour(300, 100)}));
  EXPECT_EQ(s->largest, (LengthArea{80, 200}));
}

TEST(SummaryOf, AbsentWithoutUnitOrCutContour) {
  kavrin_inspect::Analysis no_unit = measured({contour(100, 300)});
  no_unit.unit.reset();
  EXPECT_FALSE(summary(no_unit));
  EXPECT_FALSE(summary(measured({contour(10, 0, 0, Process::Etch)})));
}

TEST(SummaryOf, Similarity) {
  const kavrin_inspect::Analysis drawing = measured({contour(100, 300)});
  const Item a{"A/part.dxf", "", &drawing};
  const Item b{"part.DXF", "", nullptr};
  EXPECT_EQ(similarity(a, b).total, 1.0);  // equal stems, one side unmeasured
  const Item c{"other.dxf", "", &drawing};
  const Likeness l = similarity(a, c);
  // The geometry is identical and the names share nothing, so the parts other than the name
  // contribute 0.85.
  EXPECT_NEAR(l.total, 0.85, 1e-12);
  EXPECT_EQ(l.name, 0.0);
}

}  // namespace
}  // namespace kavrin_pairing
