// Drawings that once made the measurement hang, crash or take minutes.
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_plate.hpp"
#include "test_support.hpp"

namespace kavrin_inspect {
namespace {

using namespace test;
constexpr double pi = std::numbers::pi;

// Circles so large that the angle step of their flattening rounds to 0.
TEST(Faults, HugeCirclesAreFlattenedWithBoundedPoints) {
  const Analysis a = analyze(drawing({on("CUT", shape::Circle{{0, 0}, 1e14}), on("CUT", shape::Circle{{0, 0}, 2e14}),
                                      on("CUT", shape::Arc{{0, 0}, 1e5, 0, 90}), on("CUT", shape::Arc{{0, 0}, 1e5, 90, 360})}),
                             Profile::cut_etch());
  ASSERT_EQ(a.contours.size(), 3u);
  EXPECT_TRUE(a.issues.empty());
  std::vector<std::uint32_t> depths;
  for (const Contour& c : a.contours) depths.push_back(c.depth);
  EXPECT_EQ(depths, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(a.contours[2].prims, (std::vector<Prim>{{Prim::Circle{1e5, {0, 0}}}}));
}

// A bulge so large that its radius is infinite, and coordinates that overflow on scaling: a
// finding, no segments, no totals.
TEST(Faults, GeometryThatIsNotFiniteIsAFinding) {
  auto d = drawing(joined({rectangle(0, 0, 10, 10),
                           {on("CUT", shape::Polyline{{{0, 20, 1e300}, {5, 20, 0}}, false}),
                            line(-1e308, 30, 1e308, 30), on("CUT", shape::Circle{{0, 0}, 1e200})}}),
                   kavrin_geom::units::Stated{kavrin_geom::DrawingUnit::Inch});
  const Analysis a = analyze(d, Profile::cut_etch());
  EXPECT_EQ(names(a.issues), (std::vector<std::string_view>{"hidden_content"}));
  EXPECT_EQ(a.issues[0].entities, (std::vector<std::uint64_t>{4, 5, 6}));
  EXPECT_EQ(a.contours.size(), 1u);
  EXPECT_FALSE(a.totals.has_value());
}

// Splines that never flatten, of a degree in the thousands, and a drawing full of costly ones: the
// work is bounded per entity and per drawing, and what the drawing cannot pay for is a finding.
TEST(Faults, SplineWorkIsBounded) {
  const auto zigzag = [](std::size_t n, std::uint32_t degree, double y) {
    shape::SplineCurve s;
    for (std::size_t i = 0; i < n; ++i) s.control.push_back({static_cast<double>(i) * 1e-2, static_cast<double>(i % 2) * 1e3 + y});
    s.knots.assign(degree + 1, 0.0);
    for (std::size_t i = 1; i + degree < n; ++i) s.knots.push_back(static_cast<double>(i) / static_cast<double>(n - degree));
    s.knots.insert(s.knots.end(), degree + 1, 1.0);
    s.degree = degree;
    return on("CUT", shape::Spline(s));
  };
  std::vector<kavrin_geom::Entity> costly;
  for (int i = 0; i < 20; ++i) costly.push_back(zigzag(2000, 30, 3000.0 * i));
  const Analysis a = analyze(drawing(costly), Profile::cut_etch());
  const auto unmeasured = of_kind<IssueKind::HiddenContent>(a.issues);
  ASSERT_EQ(unmeasured.size(), 1u);
  EXPECT_GT(a.contours.size(), 10u);
  EXPECT_EQ(a.contours.size() + unmeasured[0].entities.size(), 20u);

  const Analysis wild = analyze(drawing({zigzag(2000, 3, 0)}), Profile::cut_etch());
  EXPECT_EQ(names(wild.issues), (std::vector<std::string_view>{"open_contour"}));
  const Analysis high = analyze(drawing({zigzag(2000, 1999, 0)}), Profile::cut_etch());
  EXPECT_EQ(names(high.issues), (std::vector<std::string_view>{"hidden_content"}));
}

// A perforated plate of 50,000 holes and slots and an outline of 100,000 pieces, read from DXF.
TEST(Faults, LargePerforatedPlate) {
  testing::Plate plate = testing::plate(2000, 1000, 100'000);
  plate.hole_grid({10, 10}, 250, 196, 5, 3);
  for (int i = 0; i < 1000; ++i) plate.slot(10 + i * 1.9, 990, 10.5 + i * 1.9, 990, 1);
  const kavrin_geom::Drawing d = read_dxf(plate.dxf());
  ASSERT_EQ(d.entities.size(), 50'001u);
  const Analysis a = analyze(d, Profile::cut_etch());
  EXPECT_TRUE(a.issues.empty());
  ASSERT_TRUE(a.totals.has_value());
  EXPECT_EQ(a.totals->pierces, 50'001u);
  const double slot_area = 0.5 + 0.25 * pi;
  EXPECT_NEAR(a.totals->net_area_mm2, 2e6 - 49'000 * 2.25 * pi - 1000 * slot_area, 1e-3);
  EXPECT_EQ(a.contours[0].prims.size(), 4u);  // the outline's pieces merge into its four sides
  EXPECT_EQ(a.contours[0].entities.size(), 100'000u);
  for (std::size_t k = 1; k < a.contours.size(); ++k) ASSERT_EQ(a.contours[k].depth, 1u);
}

}  // namespace
}  // namespace kavrin_inspect
