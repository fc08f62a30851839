// The verdict class and the placement made alone against those of the full comparison, bit for
// bit: on the comparison's test drawings, on scaled and mirrored copies, on hole grids with a
// closed, an open or no outline and on random plates, each pair also with a reason to review.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <tuple>

#include "kavrin_compare/compare.hpp"
#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;
using kavrin_inspect::testing::drawing;

auto bits(const Rigid& r) {
  const auto of = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return std::tuple(of(r.cos), of(r.sin), of(r.tx), of(r.ty), r.mirror);
}

// A, then A with an issue: the assessment gives what the comparison gives.
void expect_same(const Measured& a, const Measured& b, const std::string& what) {
  Measured reviewed = a;
  reviewed.analysis.issues.emplace_back();
  for (const Measured* x : {&a, static_cast<const Measured*>(&reviewed)}) {
    const std::string asked = what + (x == &a ? "" : ", reviewed");
    const Comparison full = compare(*x, b);
    const Assessment alone = assess(x->drawing, x->analysis, b.drawing, b.analysis, Tolerances{});
    EXPECT_EQ(alone.equivalent, full.verdict <= verdicts::equivalent) << asked;
    EXPECT_EQ(bits(alone.placement), bits(full.placement)) << asked;
  }
}

Measured of(std::vector<Contour> contours) {
  Measured m;
  m.analysis.contours = std::move(contours);
  return m;
}

// Every point and radius multiplied by `s` (areas and lengths with them).
std::vector<Contour> grown(std::vector<Contour> contours, double s) {
  for (Contour& c : contours) {
    c.prims = changed_prims(c.prims, [&](const Prim& q) {
      Prim p = apply(Rigid{s, 0, 0, 0}, q);
      if (auto* circle = std::get_if<Prim::Circle>(&p.variant)) circle->r *= s;
      if (auto* arc = std::get_if<Prim::Arc>(&p.variant)) arc->r *= s;
      return p;
    });
    c.bbox = extent(c.prims);
    c.area *= s * s;
    c.length *= s;
  }
  return contours;
}

TEST(AssessDifferential, TestDrawings) {
  const std::pair<const char*, Place> places[] = {
      {"in place", unmoved},
      {"shifted", [](Xy p) { return Xy{p.x + 50, p.y}; }},
      {"turned", [](Xy p) { return Xy{10 - p.y, p.x + 5}; }},
      {"mirrored", [](Xy p) { return Xy{p.x, 100 - p.y}; }},
  };
  const Plate a = part();
  for (const auto& [name, place] : places) {
    expect_same(measure(a.dxf()), measure(part(place).dxf()), name);
    expect_same(measure(a.dxf()), measure(part(place).hole(60, 20, 5).dxf()), std::string(name) + ", hole added");
  }
  const auto doubled = [](Xy p) { return Xy{2 * p.x, 2 * p.y}; };
  const auto in_inches = [](Xy p) { return Xy{p.x / 25.4, p.y / 25.4}; };
  const std::pair<const char*, std::pair<std::string, std::string>> pairs[] = {
      {"scaled by 2", {a.dxf(), part(doubled, 2).dxf()}},
      {"inches", {part(in_inches, 1 / 25.4).inch().dxf(), a.dxf()}},
      {"reordered", {a.dxf(), Plate(120, 80).slot(60, 55, 90, 60, 8).hole(30, 60, 14).hole(95, 25, 6).hole(20, 20, 10).dxf()}},
      {"open contour", {part().open_path({{130, 0}, {140, 0}}).dxf(), a.dxf()}},
      {"no contours", {drawing().dxf(), drawing().dxf()}},
      {"one side empty", {a.dxf(), drawing().dxf()}},
      {"text moved", {part().text({10, 70}, "REV A").dxf(), part().text({40, 70}, "REV A").dxf()}},
      {"text changed", {part().text({10, 70}, "REV A").dxf(), part().text({10, 70}, "REV B").dxf()}},
  };
  for (const auto& [name, texts] : pairs) expect_same(measure(texts.first), measure(texts.second), name);
}

// B is A grown by 1.5 about the origin, which the scale check finds in place. Before it, A's larger
// holes match B's grown smaller ones under the shift that lays A's outline edge onto B's grown
// line; with `mirror` most of them only under the mirrored placement, which then keeps the plain
// one.
TEST(AssessDifferential, ScaledInPlace) {
  for (const bool mirror : {false, true}) {
    std::vector<Contour> a{rectangle(0, 0, 100, 60), contour({line(0, 200, 200.0 / 3, 200)}, 0, 0, false)};
    const Point larger[] = {{45, 30}, {70, 15}, {20, 45}, {85, 50}};
    for (const Point& p : larger) {
      const Point on_b = mirror && p.x != 85 ? Point{p.x, 300 - p.y} : Point{p.x, p.y + 300};
      a.push_back(hole(p.x, p.y, 9));
      a.push_back(hole(on_b.x / 1.5, on_b.y / 1.5, 6));
    }
    const auto b = grown(a, 1.5);
    const std::string what = mirror ? "mirrored" : "shifted";
    expect_same(of(a), of(b), what);
    expect_same(of(b), of(a), what + ", shrunk");
  }
}

TEST(AssessDifferential, HoleGrids) {
  std::mt19937 random(11);
  for (const Outline outline : {Outline::Closed, Outline::Open, Outline::None})
    for (const auto& [n, m] : {std::pair{1, 1}, {2, 2}, {3, 3}, {5, 5}, {4, 6}, {9, 9}}) {
      const auto a = grid(n, m, outline);
      const std::string what = std::to_string(n) + "x" + std::to_string(m) + " outline " +
                               std::to_string(static_cast<int>(outline));
      expect_same(of(a), of(a), what + " alike");
      expect_same(of(a), of(grown(a, 1.01)), what + " grown");
      for (int round = 0; round < 4; ++round)
        expect_same(of(a), of(changed(a, random)), what + " round " + std::to_string(round));
    }
}

TEST(AssessDifferential, RandomPlates) {
  std::mt19937 random(20270102);
  for (int round = 0; round < 300; ++round) {
    auto a = random_plate(random);
    if (round % 3 == 0 && a.size() > 2) a.erase(a.begin());  // no outline: holes and slots alone
    auto b = round % 5 == 0 ? grown(a, 1 + 0.5 * std::uniform_real_distribution<double>(0, 1)(random))
                            : changed(a, random);
    expect_same(of(a), of(b), "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace kavrin_compare
