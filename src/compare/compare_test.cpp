/*
 * Runs whole comparisons from end to end: a plate is written as DXF text on each side, measured
 * and compared, and the verdict, flags, review reasons, placement and noise bound are read from
 * the result. Where a second plate is the first one sent through one of the small point maps, the
 * placement to be found is known beforehand. The last two tests call the entity representation and
 * the text pairing directly, on items made by hand.
 */
#include "kavrin_compare/compare.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;
using kavrin_inspect::testing::drawing;

// Names come out in the order of the table, so the expected lists in the cases must keep it:
// "rotated" before "translated", "transform_verified" last.
std::vector<std::string> flags(const Comparison& c) {
  std::vector<std::string> out;
  const std::pair<bool, const char*> all[] = {
      {c.rotated, "rotated"},         {c.translated, "translated"},         {c.reordered, "reordered"},
      {c.resegmented, "resegmented"}, {c.unit_converted, "unit_converted"}, {c.within_tolerance, "within_tolerance"},
      {c.transform_verified, "transform_verified"}};
  for (const auto& [set, name] : all)
    if (set) out.push_back(name);
  return out;
}

Xy shifted(Xy p) { return {p.x + 50, p.y}; }
// A quarter turn anticlockwise, then a shift by (10, 5): (120, 0) goes to (10, 125). In a
// placement that is cosine 0, sine 1, tx 10 and ty 5.
Xy turned(Xy p) { return {10 - p.y, p.x + 5}; }
// Flips y about the line y = 50: (20, 20) goes to (20, 80).
Xy mirrored(Xy p) { return {p.x, 100 - p.y}; }
Xy doubled(Xy p) { return {2 * p.x, 2 * p.y}; }
// 25.4 goes to 1, so once the drawing is declared in inches both sides measure alike and only the
// unit differs.
Xy in_inches(Xy p) { return {p.x / 25.4, p.y / 25.4}; }

// The part's entities in another order, and its outline in eight pieces.
Plate reordered() { return Plate(120, 80).slot(60, 55, 90, 60, 8).hole(30, 60, 14).hole(95, 25, 6).hole(20, 20, 10); }
Plate resegmented() { return Plate(120, 80, 8).hole(20, 20, 10).hole(95, 25, 6).hole(30, 60, 14).slot(60, 55, 90, 60, 8); }

TEST(Compare, VerdictsAndFlags) {
  using R = ReviewReason;
  struct Case {
    const char* what;
    std::string a, b;
    std::uint8_t verdict;
    std::vector<std::string> flags;
    std::vector<ReviewReason> reasons;
  };
  // A review reason outranks differences, so the open contour and the mirrored part end in review
  // whatever else was found. The mirrored part is still "translated" because the placement stays
  // the plain one, with the mirrored one kept apart. The doubled part has no movement flag because
  // its placement is put back to the identity. Moved text leaves the verdict at same, since equal
  // texts pair however far apart they lie.
  const Case cases[] = {
      {"identical", part().dxf(), part().dxf(), verdicts::same, {"transform_verified"}, {}},
      {"shifted (50, 0)", part().dxf(), part(shifted).dxf(), verdicts::equivalent,
       {"translated", "transform_verified"}, {}},
      {"turned 90° and shifted (10, 5)", part().dxf(), part(turned).dxf(), verdicts::equivalent,
       {"rotated", "translated", "transform_verified"}, {}},
      {"inches against millimetres", part(in_inches, 1 / 25.4).inch().dxf(), part().dxf(), verdicts::equivalent,
       {"unit_converted", "transform_verified"}, {}},
      {"entities in another order", part().dxf(), reordered().dxf(), verdicts::equivalent,
       {"reordered", "transform_verified"}, {}},
      {"outline in more pieces", part().dxf(), resegmented().dxf(), verdicts::equivalent,
       {"resegmented", "transform_verified"}, {}},
      {"mirrored", part().dxf(), part(mirrored).dxf(), verdicts::review, {"translated", "transform_verified"},
       {R::PossibleMirror}},
      {"scaled by 2", part().dxf(), part(doubled, 2).dxf(), verdicts::modified, {"transform_verified"}, {}},
      {"hole added", part().dxf(), part().hole(60, 20, 5).dxf(), verdicts::modified, {"transform_verified"}, {}},
      {"open contour in A", part().open_path({{130, 0}, {140, 0}}).dxf(), part().dxf(), verdicts::review,
       {"transform_verified"}, {R::IssuesInA}},
      {"no contours", drawing().dxf(), drawing().dxf(), verdicts::review, {"transform_verified"}, {R::NoContours}},
      {"text moved", part().text({10, 70}, "REV A").dxf(), part().text({40, 70}, "REV A").dxf(), verdicts::same,
       {"transform_verified"}, {}},
      {"text changed", part().text({10, 70}, "REV A").dxf(), part().text({10, 70}, "REV B").dxf(),
       verdicts::modified, {"transform_verified"}, {}},
  };
  for (const Case& c : cases) {
    const Comparison result = compare(measure(c.a), measure(c.b));
    // Cast to int so that a failure prints numbers, not characters.
    EXPECT_EQ(int(result.verdict), int(c.verdict)) << c.what;
    EXPECT_EQ(flags(result), c.flags) << c.what;
    EXPECT_EQ(result.reasons, c.reasons) << c.what;
  }
}

TEST(Compare, PlacementsFound) {
  const auto same = compare(measure(part().dxf()), measure(part().dxf()));
  EXPECT_EQ(same.placement, Rigid::identity());
  EXPECT_TRUE(same.differences.empty() && same.texts.empty());

  const auto shift = compare(measure(part().dxf()), measure(part(shifted).dxf()));
  // The shift is expected back exactly; the turn further down is allowed rounding in its cosine,
  // sine and shift.
  EXPECT_EQ(shift.placement.tx, 50);
  EXPECT_EQ(shift.placement.ty, 0);

  const auto turn = compare(measure(part().dxf()), measure(part(turned).dxf()));
  EXPECT_NEAR(turn.placement.cos, 0, 1e-12);
  EXPECT_NEAR(turn.placement.sin, 1, 1e-12);
  EXPECT_NEAR(turn.placement.tx, 10, 1e-9);
  EXPECT_NEAR(turn.placement.ty, 5, 1e-9);
}

// When the mirrored placement matches every contour and both sides have equally many, the plain
// differences move to set_aside instead of being lost. The mirrored placement is only reported
// beside the plain one, which stays in force.
TEST(Compare, MirrorSetsThePlainDifferencesAside) {
  const auto c = compare(measure(part().dxf()), measure(part(mirrored).dxf()));
  ASSERT_TRUE(c.mirrored);
  EXPECT_TRUE(c.mirrored->mirror);
  EXPECT_TRUE(c.differences.empty());
  EXPECT_FALSE(c.set_aside.empty());
  EXPECT_FALSE(c.placement.mirror);
}

TEST(Compare, ScaleIsReportedAndTheHolesStillDiffer) {
  const auto c = compare(measure(part().dxf()), measure(part(doubled, 2).dxf()));
  ASSERT_TRUE(c.possible_scale);
  // The ratio is the square root of the anchors' area ratio: four times the area gives 2.
  EXPECT_EQ(*c.possible_scale, 2);
  EXPECT_EQ(c.placement, Rigid::identity());
  // With the ratio known, lone circles pair across sizes, so the three round holes show up as
  // diameter changes.
  const auto diameters = std::count_if(c.differences.begin(), c.differences.end(), [](const Difference& d) {
    return std::holds_alternative<kind::CircleDiameter>(d.kind);
  });
  EXPECT_EQ(diameters, 3);
}

TEST(Compare, NoContoursHasTheNoiseFloor) {
  const auto c = compare(measure(drawing().dxf()), measure(drawing().dxf()));
  // Without contours the largest coordinate stays 0, and so does its share, which leaves the floor
  // as the bound.
  EXPECT_EQ(c.epsilon, 1e-9);
}

TEST(Compare, ChangedTextKeepsBothContents) {
  const auto c = compare(measure(part().text({10, 70}, "REV A").dxf()), measure(part().text({10, 70}, "REV B").dxf()));
  ASSERT_EQ(c.texts.size(), 1u);
  // Two texts at one place with different contents make a single change. The numbers are those the
  // text items carry for each side.
  EXPECT_EQ(c.texts[0], (TextDifference{5, 5, "TEXT", "REV A", "REV B"}));
}

TEST(Representation, OrderPermutationAndCrosswiseLines) {
  kavrin_geom::Drawing a, b;
  namespace shape = kavrin_geom::shape;
  a.entities = {a.entity(shape::Line{{0, 0}, {10, 0}}, "CUT"), a.entity(shape::Circle{{5, 5}, 2}, "CUT")};
  // The line's ends are swapped as well as the order, and it must still count as the same line.
  b.entities = {b.entity(shape::Circle{{5, 5}, 2}, "CUT"), b.entity(shape::Line{{10, 0}, {0, 0}}, "CUT")};
  const auto ra = raw_entities(a, 1), rb = raw_entities(b, 1);
  EXPECT_EQ(representation(ra, ra, Rigid::identity(), 0.001), (Representation{true, true}));
  EXPECT_EQ(representation(ra, rb, Rigid::identity(), 0.001), (Representation{false, true}));
  b.entities.pop_back();
  // Without the line, b is no reordering of a either; a comparison flags this outcome as
  // resegmented.
  EXPECT_EQ(representation(ra, raw_entities(b, 1), Rigid::identity(), 0.001), (Representation{false, false}));
}

TEST(TextDifferences, EqualTextsPairNearestFirst) {
  const TextItem a[] = {{"T", "M6", 0, {0, 0}}, {"T", "M6", 1, {10, 0}}, {"T", "old", 2, {20, 0}}};
  // The reach of 0.001 bounds only changed texts: "M6" pairs across 0.5 and 99, while "old" and
  // "new" need to share a place.
  const TextItem b[] = {{"T", "M6", 7, {10.5, 0}}, {"T", "new", 8, {20, 0}}, {"T", "M6", 9, {99, 0}}};
  // a1 pairs with b7 (nearest), a0 with b9 (equal, far); a2 changed into b8 at its place.
  EXPECT_EQ(text_differences(a, b, 0.001), (std::vector<TextDifference>{{2, 8, "T", "old", "new"}}));
}

}  // namespace
}  // namespace kavrin_compare
