// Registration and the contour matcher against a plain implementation of their rules (every
// candidate laid whole, every free list and primitive searched in order), on random plates and
// on regular hole grids with a closed, an open or no outline.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "kavrin_compare/registration.hpp"
#include "kavrin_geom/numeric.hpp"
#include "reachable.hpp"
#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;
using Lists = std::vector<PrimList>;

std::vector<ContourMatch> plain_match(const Lists& first, const Lists& second, double tolerance) {
  std::vector<ContourMatch> out;
  std::vector<char> taken(second.size(), 0);
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = 0; j < second.size(); ++j) {
      if (taken[j] || second[j].size() != first[i].size()) continue;
      std::vector<char> used(second[j].size(), 0);
      double largest = 0;
      bool all = true;
      for (const Prim& prim : first[i]) {
        bool fitted = false;
        for (std::size_t k = 0; k < second[j].size() && !fitted; ++k) {
          const double d = used[k] ? INFINITY : prim_distance(prim, second[j][k]);
          if (d <= tolerance) used[k] = 1, fitted = true, largest = kavrin_geom::max_skip_nan(largest, d);
        }
        if (!fitted) {
          all = false;
          break;
        }
      }
      if (all) {
        taken[j] = 1;
        out.push_back({i, j, largest});
        break;
      }
    }
  }
  return out;
}

// The candidate placements by the letter: every B segment enumerated, every candidate compared
// with every earlier one.
std::vector<Rigid> plain_candidates(const std::vector<Contour>& a, const Lists& b, bool mirror, double t) {
  std::vector<Rigid> out{Rigid::identity(mirror)};
  const auto anchor = anchor_contour(a);
  if (!anchor) return out;
  struct Seg {
    Point s, e;
    double length;
  };
  const auto seg = [](Point s, Point e) { return Seg{s, e, std::hypot(e.x - s.x, e.y - s.y)}; };
  std::vector<Seg> mine, theirs;
  const auto& prims = a[*anchor].prims;
  const bool by_lines = std::any_of(prims.begin(), prims.end(), [](const Prim& p) {
    return std::holds_alternative<Prim::Line>(p.variant);
  });
  if (by_lines) {
    for (const Prim& p : prims)
      if (const auto* l = std::get_if<Prim::Line>(&p.variant)) mine.push_back(seg(l->a, l->b));
    for (const auto& list : b)
      for (const Prim& p : list)
        if (const auto* l = std::get_if<Prim::Line>(&p.variant))
          theirs.push_back(seg(l->a, l->b)), theirs.push_back(seg(l->b, l->a));
  } else {
    const auto own = landmarks(prims);
    if (!own.empty())
      for (std::size_t i = 0; i < a.size(); ++i)
        if (i != *anchor)
          for (const Point& p : landmarks(a[i].prims)) mine.push_back(seg(own.back(), p));
    std::vector<Point> centres, points;
    for (const auto& list : b) {
      for (const Prim& p : list) {
        if (const auto* arc = std::get_if<Prim::Arc>(&p.variant)) centres.push_back(arc->c);
        if (const auto* c = std::get_if<Prim::Circle>(&p.variant)) centres.push_back(c->c);
      }
      for (const Point& p : landmarks(list)) points.push_back(p);
    }
    for (const Point& c : centres)
      for (const Point& p : points) theirs.push_back(seg(c, p));
  }
  std::erase_if(mine, [&](const Seg& x) { return !(x.length > t); });
  std::stable_sort(mine.begin(), mine.end(), [](const Seg& x, const Seg& y) { return x.length > y.length; });
  if (mine.size() > 4) mine.resize(4);
  for (Seg x : mine) {
    if (mirror) x.s.y = -x.s.y, x.e.y = -x.e.y;
    for (const Seg& y : theirs) {
      if (std::fabs(x.length - y.length) > 2 * t || x.length == 0 || y.length == 0) continue;
      const Point u{(1 / x.length) * (x.e.x - x.s.x), (1 / x.length) * (x.e.y - x.s.y)};
      const Point v{(1 / y.length) * (y.e.x - y.s.x), (1 / y.length) * (y.e.y - y.s.y)};
      Rigid r{u.x * v.x + u.y * v.y, u.x * v.y - u.y * v.x, 0, 0, mirror};
      r.tx = y.s.x - (r.cos * x.s.x - r.sin * x.s.y);
      r.ty = y.s.y - (r.sin * x.s.x + r.cos * x.s.y);
      if (std::any_of(out.begin(), out.end(), [&](const Rigid& k) {
            return std::fabs(k.cos - r.cos) < 1e-12 && std::fabs(k.sin - r.sin) < 1e-12 &&
                   std::fabs(k.tx - r.tx) < 1e-9 && std::fabs(k.ty - r.ty) < 1e-9;
          }))
        continue;
      out.push_back(r);
      if (out.size() >= 20000) return out;
    }
  }
  std::stable_partition(out.begin() + 1, out.end(), [](const Rigid& r) { return !r.rotates(); });
  return out;
}

Registration plain_register(const std::vector<Contour>& a, const Lists& b, bool mirror, double tolerance) {
  const auto matched = [&](const Rigid& rigid) {
    Lists laid;
    for (const Contour& c : a) laid.push_back(changed_prims(c.prims, [&](const Prim& p) { return apply(rigid, p); }));
    return plain_match(laid, b, tolerance).size();
  };
  const auto placements = plain_candidates(a, b, mirror, tolerance);
  Registration best{placements[0], matched(placements[0]), 1};
  for (std::size_t i = 1; i < placements.size(); ++i) {
    if (best.matched == a.size() && best.matched == b.size()) break;
    const std::size_t k = matched(placements[i]);
    if (k > best.matched) best.rigid = placements[i], best.matched = k;
  }
  return best;
}

void expect_same(const std::vector<Contour>& a, const std::vector<Contour>& b, const std::string& what) {
  const Lists first = lists_of(a), second = lists_of(b);
  for (const bool mirror : {false, true}) {
    const Registration fast = register_contours(a, second, mirror, 0.001);
    const Registration plain = plain_register(a, second, mirror, 0.001);
    EXPECT_EQ(fast.rigid, plain.rigid) << what << " mirror " << mirror;
    EXPECT_EQ(fast.matched, plain.matched) << what << " mirror " << mirror;
    EXPECT_EQ(candidates(a, second, mirror, 0.001), plain_candidates(a, second, mirror, 0.001))
        << what << " mirror " << mirror;
    // Asked for at least a count: the plain outcome when it reaches that many, else a count below.
    for (const std::size_t at_least : {plain.matched, plain.matched + 1, a.size()}) {
      const Registration above = register_contours(a, second, mirror, 0.001, at_least);
      const std::string asked = what + " mirror " + std::to_string(mirror) + " at least " + std::to_string(at_least);
      if (plain.matched >= at_least) {
        EXPECT_EQ(above.rigid, plain.rigid) << asked;
        EXPECT_EQ(above.matched, plain.matched) << asked;
      } else {
        EXPECT_LT(above.matched, at_least) << asked;
      }
    }
  }
  // One registrar asked as a comparison asks: plain, then mirrored above the plain count, then
  // mirrored without a count; each answer is the plain one.
  Registrar shared(a, second, 0.001);
  const Registration unmirrored = shared.best(false);
  const Registration plain = plain_register(a, second, false, 0.001);
  EXPECT_EQ(unmirrored.rigid, plain.rigid) << what << " shared";
  EXPECT_EQ(unmirrored.matched, plain.matched) << what << " shared";
  const Registration mirrored = plain_register(a, second, true, 0.001);
  const Registration above = shared.best(true, plain.matched + 1);
  if (mirrored.matched > plain.matched) {
    EXPECT_EQ(above.rigid, mirrored.rigid) << what << " shared mirror above";
    EXPECT_EQ(above.matched, mirrored.matched) << what << " shared mirror above";
  } else {
    EXPECT_LE(above.matched, plain.matched) << what << " shared mirror above";
  }
  const Registration again = shared.best(true);
  EXPECT_EQ(again.rigid, mirrored.rigid) << what << " shared mirror";
  EXPECT_EQ(again.matched, mirrored.matched) << what << " shared mirror";
  EXPECT_EQ(match_contours(first, second, 0.001), plain_match(first, second, 0.001)) << what;
}

// A list that agrees with B in kinds and, kind by kind, in lengths, chords, chain point
// distances and radii may match; one that cannot under any placement may not.
TEST(Reachable, KindsLengthsAndRadii) {
  const Lists b{{circle(0, 0, 3)},
                {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0)},
                {arc(0, 0, 2, 0, 90), line(2, 0, 0, 2)},
                {Prim{Prim::Curve{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}}}}};
  const Reachable reachable(b, 0.001, 1e-6);
  struct Case {
    const char* what;
    std::vector<Prim> list;
    bool may;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"the same hole elsewhere", {circle(50, 50, 3.0005)}, true},
      {"a larger hole", {circle(0, 0, 3.01)}, false},
      {"the rectangle turned and drawn backwards",
       {line(0, 0, 0, 10), line(0, 10, -5, 10), line(-5, 10, -5, 0), line(-5, 0, 0, 0)}, true},
      {"a longer rectangle", {line(0, 0, 11, 0), line(11, 0, 11, 5), line(11, 5, 0, 5), line(0, 5, 0, 0)},
       false},
      {"the arc and its chord mirrored", {line(0, 0, 2, 2), arc(9, 9, 2, 180, 270)}, true},
      {"three lines", {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5)}, false},
      {"a radius that is not a number", {circle(0, 0, nan)}, true},
      {"a chain that B lacks", {Prim{Prim::Curve{{{0, 0}, {1, 1}}}}}, false},
      {"the chain turned and drawn backwards", {Prim{Prim::Curve{{{0, 0}, {0, 4}, {-4, 4}, {-4, 0}, {0, 0}}}}}, true},
      {"the chain a little off", {Prim{Prim::Curve{{{0, 0}, {4.0015, 0}, {4, 4}, {0, 4}, {0, 0}}}}}, true},
      {"a larger chain", {Prim{Prim::Curve{{{0, 0}, {4.01, 0}, {4.01, 4.01}, {0, 4.01}, {0, 0}}}}}, false},
      {"a chain with a point that is not a number", {Prim{Prim::Curve{{{0, 0}, {nan, 0}, {4, 4}, {0, 4}, {0, 0}}}}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(reachable.may_match(c.list), c.may) << c.what;
}

// Many B lists alike in their smallest value (slots of one line length laid in rows, as an
// inserted array reads): a list is still told apart by the rest of its values, and lists that
// differ from B's by less than the tolerance still may match.
TEST(Reachable, ManyListsOfOneLength) {
  const auto slot = [](double x, double y, double r) { return std::vector<Prim>{line(x, y, x + 2, y), arc(x + 2, y + r, r, -90, 90)}; };
  Lists b;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) b.push_back(slot(5.0 * i, 5.0 * j, 1.01));
  b.push_back(slot(0, -10, 1.2));
  const Reachable reachable(b, 0.001, 1e-6);
  struct Case {
    const char* what;
    std::vector<Prim> list;
    bool may;
  };
  const Case cases[] = {
      {"a slot of B's radius elsewhere", slot(1000, 3, 1.01), true},
      {"a slot of B's radius within the tolerance", slot(7, 7, 1.0109), true},
      {"a slot of the lone radius", slot(-3, 0, 1.2), true},
      {"a slot of a radius B lacks", slot(0, 0, 1), false},
      {"a slot between B's radii", slot(0, 0, 1.1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(reachable.may_match(c.list), c.may) << c.what;
}

TEST(RegistrationDifferential, RandomPlates) {
  std::mt19937 random(20261231);
  for (int round = 0; round < 300; ++round) {
    auto a = random_plate(random);
    if (round % 3 == 0 && a.size() > 2) a.erase(a.begin());  // no outline: holes and slots alone
    expect_same(a, changed(a, random), "round " + std::to_string(round));
  }
}

TEST(RegistrationDifferential, HoleGrids) {
  std::mt19937 random(7);
  for (const Outline outline : {Outline::Closed, Outline::Open, Outline::None})
    for (const auto& [n, m] : {std::pair{1, 1}, {2, 2}, {3, 3}, {5, 5}, {4, 6}, {7, 7}, {12, 12}})
      for (int round = 0; round < 4; ++round) {
        const auto a = grid(n, m, outline);
        expect_same(a, changed(a, random),
                    std::to_string(n) + "x" + std::to_string(m) + " outline " +
                        std::to_string(static_cast<int>(outline)) + " round " + std::to_string(round));
      }
}

// Registrations that must match every contour where the identity may leave A's last contour
// with no partner at all: B grown about the origin (the first hole stays in place), moved or
// turned as a whole, its last hole moved (within the tolerance or beyond) or gone; each gives what
// the plain registration gives.
TEST(RegistrationDifferential, EveryContourAskedOfGridsGrownOrMoved) {
  const auto grown = [](std::vector<Contour> contours, double k) {
    for (Contour& c : contours)
      c.prims = changed_prims(c.prims, [&](Prim p) {
        auto& hole = std::get<Prim::Circle>(p.variant);
        hole = {k * hole.r, {k * hole.c.x, k * hole.c.y}};
        return p;
      });
    return contours;
  };
  for (const Outline outline : {Outline::None, Outline::Closed}) {
    const auto a = grid(4, 4, outline);
    auto last_nudged = a, last_moved = a, last_gone = a;
    last_nudged.back() = mapped({a.back()}, turn(0, 0.0004, -0.0003))[0];
    last_moved.back() = mapped({a.back()}, turn(0, 0.5, 0))[0];
    last_gone.pop_back();
    const std::pair<const char*, std::vector<Contour>> cases[] = {
        {"alike", a},
        {"shifted", mapped(a, turn(0, 7, 3))},
        {"turned", mapped(a, turn(90, 40, 0))},
        {"last hole nudged", last_nudged},
        {"last hole moved", last_moved},
        {"last hole gone", last_gone},
    };
    const std::string kind = outline == Outline::None ? "holes alone, " : "in a plate, ";
    for (const auto& [what, b] : cases) expect_same(a, b, kind + what);
    if (outline == Outline::None) expect_same(a, grown(a, 1.01), kind + "grown about the origin");
  }
}

// Grids of squares drawn as chains (as polylines read), B's squares a little larger or one moved:
// no square of the larger ones can match, and the registration is the plain one either way.
TEST(RegistrationDifferential, GridsOfChainSquares) {
  const auto squares = [](double side, double moved) {
    std::vector<Contour> out;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        const double x = 3.0 * i + (i == 2 && j == 3 ? moved : 0), y = 3.0 * j;
        out.push_back(contour({Prim{Prim::Curve{{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}}}}));
      }
    return out;
  };
  const auto a = squares(1, 0);
  expect_same(a, squares(1.01, 0), "larger");
  expect_same(a, squares(1, 0.5), "one moved");
  expect_same(a, squares(1.0015, 0), "within twice the tolerance");
}

// The identity lays a list whose coordinates are all finite and none −0 by matching it as it is;
// a −0, an infinity or a NaN anywhere must give what laying it gives (laying (∞, ∞) by the
// identity gives (NaN, NaN), which no longer tells it from (∞, −∞)).
TEST(RegistrationDifferential, CoordinatesThatLayingByTheIdentityChanges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto open = [](std::vector<Prim> prims) { return contour(std::move(prims), 0, 0, false); };
  struct Case {
    const char* what;
    std::vector<Contour> in_a;
    std::vector<Contour> in_b;
  };
  const Case cases[] = {
      {"holes on the axes at −0", {hole(-0.0, 15, 4), hole(15, -0.0, 4)}, {hole(0, 15, 4), hole(15, 0, 4)}},
      {"a line from −0 to −0", {open({line(-0.0, -0.0, -0.0, 20)})}, {open({line(-0.0, -0.0, -0.0, 20)})}},
      {"ends at infinity elsewhere in B", {open({line(0, 0, inf, inf)})}, {open({line(0, 0, inf, -inf)})}},
      {"ends at infinity the same in B", {open({line(0, 0, inf, 5)})}, {open({line(0, 0, inf, 5)})}},
      {"a centre that is not a number", {hole(nan, 12, 2)}, {hole(nan, 12, 2)}},
      {"a chain through −0 and infinities",
       {open({Prim{Prim::Curve{{{-0.0, 1}, {4, -0.0}, {inf, inf}}}}})},
       {open({Prim{Prim::Curve{{{0, 1}, {4, 0}, {inf, -inf}}}}})}},
      {"an arc about a centre at −0", {open({arc(-0.0, 25, 2, 0, 90)})}, {open({arc(0, 25, 2, 0, 90)})}},
  };
  for (const Case& c : cases) {
    auto a = grid(3, 3, Outline::Closed);
    auto b = a;
    a.insert(a.end(), c.in_a.begin(), c.in_a.end());
    b.insert(b.end(), c.in_b.begin(), c.in_b.end());
    expect_same(a, b, std::string(c.what) + ", holes alike");
    b[1].prims = changed_prims(b[1].prims, [](const Prim& p) { return apply(turn(0, 0.5, 0), p); });
    expect_same(a, b, std::string(c.what) + ", a hole moved");
  }
}

}  // namespace
}  // namespace kavrin_compare
