#include "kavrin_compare/registration.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "prim_points.hpp"

#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;

std::vector<Contour> plate_with_holes() {
  return {rectangle(0, 0, 120, 80), hole(20, 20, 10), hole(95, 25, 6), hole(30, 60, 14)};
}

TEST(Rigid, InverseUndoesThePlacement) {
  for (const Rigid& r : {turn(37, 4, -9), turn(200, -1, 3, true), Rigid::identity(true)}) {
    const Point p{12.5, -3.25};
    const Point back = apply_inverse(r, apply(r, p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
  }
  EXPECT_EQ(apply(Rigid::identity(true), Point{2, 3}), (Point{2, -3}));
  EXPECT_FALSE(turn(0, 5, 5).rotates());
  EXPECT_TRUE(turn(180).rotates());
}

// Told unchanged, a list is given back bit for bit by laying and by taking back; −0, infinities,
// NaNs and any placement but the plain identity are never told unchanged.
TEST(Rigid, UnchangedOnlyWhereLayingKeepsEveryBit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto bits = [](const Prim& p) {
    std::vector<std::uint64_t> out;
    (void)map_points(p, [&](Point q) {
      out.push_back(std::bit_cast<std::uint64_t>(q.x)), out.push_back(std::bit_cast<std::uint64_t>(q.y));
      return q;
    });
    return out;
  };
  struct Case {
    const char* what;
    Rigid rigid;
    Prim prim;
    bool unchanged;
  };
  const Case cases[] = {
      {"a line by the identity", Rigid::identity(), line(-3.5, 0, 1e300, -2e-310), true},
      {"an arc by the identity", Rigid::identity(), arc(4, -4, 2, 10, 200), true},
      {"a chain by the identity", Rigid::identity(), Prim{Prim::Curve{{{1, 2}, {+0.0, 5}}}}, true},
      {"a centre at −0", Rigid::identity(), circle(-0.0, 5, 1), false},
      {"a chain point at −0", Rigid::identity(), Prim{Prim::Curve{{{1, 2}, {3, -0.0}}}}, false},
      {"an end at infinity", Rigid::identity(), line(0, 0, inf, 1), false},
      {"an end that is not a number", Rigid::identity(), line(0, nan, 1, 1), false},
      {"the mirror", Rigid::identity(true), circle(1, 2, 1), false},
      {"a shift", turn(0, 1e-300, 0), circle(1, 2, 1), false},
      {"a turn", turn(90), circle(1, 2, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unchanged_by(c.rigid, std::span(&c.prim, 1)), c.unchanged) << c.what;
    if (c.unchanged) {
      EXPECT_EQ(bits(apply(c.rigid, c.prim)), bits(c.prim)) << c.what;
      EXPECT_EQ(bits(apply_inverse(c.rigid, c.prim)), bits(c.prim)) << c.what;
    }
  }
  const std::vector<PrimList> lists{{circle(1, 2, 1)}, {line(0, 0, 1, 1), circle(-0.0, 1, 1)}};
  EXPECT_TRUE(unchanged_by(Rigid::identity(), std::span(lists).first(1)));
  EXPECT_FALSE(unchanged_by(Rigid::identity(), lists));
}

TEST(Landmarks, InPrimitiveOrder) {
  const Prim chain{Prim::Curve{{{7, 7}}}};
  const Prim prims[] = {line(0, 0, 1, 0), circle(5, 5, 1), chain, Prim{Prim::Curve{}}};
  EXPECT_EQ(landmarks(prims), (std::vector<Point>{{0, 0}, {1, 0}, {5, 5}, {7, 7}, {7, 7}}));
}

TEST(MatchContours, FirstFitInOrder) {
  // Two equal holes in B: the first free one is taken, then the second.
  const std::vector<PrimList> first{{circle(0, 0, 1)}, {circle(0, 0, 1)}, {line(0, 0, 1, 0)}};
  const std::vector<PrimList> second{{line(1, 0, 0, 0), line(0, 0, 0, 1)},
                                              {circle(0, 0.0005, 1)},
                                              {circle(0, 0, 1.0002)},
                                              {line(1, 0, 0, 0)}};
  EXPECT_EQ(match_contours(first, second, 0.001),
            (std::vector<ContourMatch>{{0, 1, 0.0005}, {1, 2, 1.0002 - 1}, {2, 3, 0}}));
  const std::vector<PrimList> empty{{}};
  EXPECT_EQ(match_contours(empty, empty, 0.001), (std::vector<ContourMatch>{{0, 0, 0}}));
}

TEST(MatchContours, LongListsPairThroughTheIndexAsThroughAPlainSearch) {
  // A chain of 40 lines, and the same lines in B starting elsewhere and drawn backwards.
  std::vector<Prim> mine, theirs;
  for (int i = 0; i < 40; ++i) mine.push_back(line(i, 0, i + 1, 0));
  for (int i = 0; i < 40; ++i) theirs.push_back(line((i + 17) % 40 + 1, 0, (i + 17) % 40, 0));
  const std::vector<PrimList> first{mine}, second{{theirs}};
  EXPECT_EQ(match_contours(first, second, 0.001).size(), 1u);
  theirs[5] = line(0, 1, 1, 1);
  const std::vector<PrimList> changed{{theirs}};
  EXPECT_TRUE(match_contours(first, changed, 0.001).empty());
}

TEST(Register, MirroredAfterThePlainPassesOverReflectionsLeavingItsFreeHole) {
  // A 6 x 6 grid with its last hole moved in B: every reflection of the square lays the grid onto
  // itself but leaves that hole free, which the plain registration found free. The moved hole
  // lies beyond the B lists a lone mirrored registration watches, so that one lays reflections.
  std::vector<Contour> a{rectangle(0, 0, 60, 60)};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) a.push_back(hole(5 + 10 * i, 5 + 10 * j, 6));
  std::vector<Contour> moved = a;
  moved.back() = hole(55.5, 55, 6);
  const auto lists = lists_of(moved);
  Registrar registrar(a, lists, 0.001);
  const auto plain = registrar.best(false);
  EXPECT_EQ(plain.rigid, Rigid::identity());
  EXPECT_EQ(plain.matched, 36u);
  const auto mirrored = registrar.best(true, 37);
  EXPECT_LT(mirrored.matched, 37u);
  EXPECT_EQ(mirrored.tried, 1u);
  EXPECT_GT(register_contours(a, lists, true, 0.001, 37).tried, 1u);

  // It lends its matcher only over the very same bits and tolerance.
  EXPECT_NE(registrar.matcher_over(lists, 0.001), nullptr);
  EXPECT_EQ(registrar.matcher_over(lists, 0.002), nullptr);
  auto signed_zero = lists;
  std::size_t k = 0;
  signed_zero[0] = changed_prims(signed_zero[0], [&](Prim p) {
    if (k++ == 0) std::get<Prim::Line>(p.variant).a.x = -0.0;
    return p;
  });
  EXPECT_EQ(registrar.matcher_over(signed_zero, 0.001), nullptr);
}

TEST(Register, MayMatchBoundsTheCountAndAReleasedMatcherIsMadeAgain) {
  const auto a = plate_with_holes();
  auto fewer = a;
  fewer.pop_back();
  const auto lists = lists_of(fewer);
  Registrar registrar(a, lists, 0.001);
  EXPECT_TRUE(registrar.may_match(3));
  EXPECT_FALSE(registrar.may_match(4));  // B holds three
  EXPECT_EQ(registrar.best(false).matched, 3u);
  EXPECT_EQ(registrar.best(true, 4), (Registration{Rigid::identity(true), 0, 0}));
  registrar.release_matcher();
  Registrar kept(a, lists, 0.001);
  kept.best(false);
  EXPECT_EQ(registrar.best(true), kept.best(true));
  EXPECT_NE(registrar.matcher_over(lists, 0.001), nullptr);
}

TEST(Register, IdenticalDrawingsNeedOneCandidate) {
  const auto a = plate_with_holes();
  const auto reg = register_contours(a, lists_of(a), false, 0.001);
  EXPECT_EQ(reg.rigid, Rigid::identity());
  EXPECT_EQ(reg.matched, 4u);
  EXPECT_EQ(reg.tried, 1u);
}

TEST(Register, TurnsOfASymmetricGridLeavingAMovedHoleFreeAreNotLaid) {
  // A square plate with a 4 x 4 grid of holes, one of them moved in B: each quarter turn lays the
  // grid onto itself but leaves the moved hole without a partner, so it cannot beat the
  // identity's 16 of 17 and is passed over without being laid.
  std::vector<Contour> a{rectangle(0, 0, 40, 40)};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a.push_back(hole(5 + 10 * i, 5 + 10 * j, 6));
  std::vector<Contour> moved = a;
  moved[6] = hole(5 + 10 + 0.5, 5 + 10, 6);
  const auto reg = register_contours(a, lists_of(moved), false, 0.001);
  EXPECT_EQ(reg.rigid, Rigid::identity());
  EXPECT_EQ(reg.matched, 16u);
  EXPECT_EQ(reg.tried, 1u);
}

TEST(Register, FindsTurnsShiftsAndMirrors) {
  struct Case {
    const char* what;
    Rigid placement;
  };
  const Case cases[] = {{"turned 90° and shifted (10, 5)", turn(90, 10, 5)},
                        {"turned 30° and shifted", turn(30, -7, 2)},
                        {"mirrored and shifted", turn(0, 0, 100, true)}};
  const auto a = plate_with_holes();
  for (const Case& c : cases) {
    const auto reg = register_contours(a, lists_of(mapped(a, c.placement)), c.placement.mirror, 0.001);
    EXPECT_EQ(reg.matched, 4u) << c.what;
    EXPECT_NEAR(reg.rigid.cos, c.placement.cos, 1e-9) << c.what;
    EXPECT_NEAR(reg.rigid.sin, c.placement.sin, 1e-9) << c.what;
    EXPECT_NEAR(reg.rigid.tx, c.placement.tx, 1e-9) << c.what;
    EXPECT_NEAR(reg.rigid.ty, c.placement.ty, 1e-9) << c.what;
    EXPECT_EQ(reg.rigid.mirror, c.placement.mirror) << c.what;
  }
}

TEST(Register, DiscWithHolesTurnsByItsHolePattern) {
  const std::vector<Contour> a{contour({circle(0, 0, 50)}, 7854), hole(30, 0, 8), hole(0, 20, 6), hole(-10, -25, 5)};
  const Rigid placement = turn(72, 3, 4);
  const auto reg = register_contours(a, lists_of(mapped(a, placement)), false, 0.001);
  EXPECT_EQ(reg.matched, 4u);
  EXPECT_NEAR(reg.rigid.cos, placement.cos, 1e-9);
  EXPECT_NEAR(reg.rigid.sin, placement.sin, 1e-9);
}

TEST(Candidates, IdentityFirstThenNonTurning) {
  const auto a = plate_with_holes();
  const auto b = lists_of(mapped(a, turn(0, 50, 0)));
  const auto list = candidates(a, b, true, 0.001);
  ASSERT_GT(list.size(), 2u);
  EXPECT_EQ(list[0], Rigid::identity(true));
  for (const Rigid& r : list) EXPECT_TRUE(r.mirror);
  const auto turning = std::find_if(list.begin() + 1, list.end(), [](const Rigid& r) { return r.rotates(); });
  EXPECT_TRUE(std::all_of(turning, list.end(), [](const Rigid& r) { return r.rotates(); }));

  const std::vector<Contour> tiny{rectangle(0, 0, 0.0005, 0.0005)};
  EXPECT_EQ(candidates(tiny, lists_of(tiny), false, 0.001), (std::vector<Rigid>{Rigid::identity()}));
}

TEST(Candidates, StopAtTheLimitInGenerationOrder) {
  // A square of side 10 against 12,000 lines of length 10 along x, each in its own place: every
  // line proposes a shift (laid forwards) and a half turn (laid backwards) for each square side.
  const std::vector<Contour> a{rectangle(0, 0, 10, 10)};
  std::vector<Prim> lines;
  for (int i = 0; i < 12'000; ++i) lines.push_back(line(i, 2 * i, i + 10, 2 * i));
  const std::vector<PrimList> b{lines};
  const auto list = candidates(a, b, false, 0.001);
  ASSERT_EQ(list.size(), 20'000u);
  EXPECT_TRUE(list[1].rotates());  // line 0 laid forwards is the identity again
  EXPECT_FALSE(list[2].rotates());
  EXPECT_EQ(list[2].tx, 1);
  EXPECT_EQ(list[2].ty, 2);
}

TEST(AnchorContour, LargestOuterElseLongest) {
  std::vector<Contour> contours{hole(0, 0, 50), rectangle(0, 0, 10, 10), rectangle(20, 0, 10, 10)};
  EXPECT_EQ(anchor_contour(contours), 1u);
  for (Contour& c : contours) c.closed = false;
  EXPECT_EQ(anchor_contour(contours), 0u);
  EXPECT_EQ(anchor_contour({}), std::nullopt);
}

}  // namespace
}  // namespace kavrin_compare
