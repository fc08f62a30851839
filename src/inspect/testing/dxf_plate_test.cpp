// The plate writer's drawings read back through the DXF reader as the parts they describe.
#include "dxf_plate.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "../test_support.hpp"

namespace kavrin_inspect {
namespace {

using namespace testing;
constexpr double pi = std::numbers::pi;

// What the analysis should give for one plate. The findings are compared as a whole list, so their
// order counts as well as their names.
struct Expected {
  std::size_t contours;
  std::vector<std::string_view> findings;
  // When empty, the area is not compared at all; that does not assert that totals are missing.
  std::optional<double> net_area;  // when totals are given
};

TEST(DxfPlate, ReadsBackAsThePartItDescribes) {
  Block bolt;
  // Drawn on CUT by default, while insert() uses layer "0". The expected areas show that the
  // inserted circles are still cut as holes.
  bolt.circle({0, 0}, 3);
  struct Case {
    const char* name;
    Plate plate;
    Expected expected;
  };
  // Net area is the outline less what is cut out. The hole of diameter 10 takes 25 * pi; the slot
  // takes 40 * 10 plus two half-round ends, another 25 * pi. The ellipse has half axes 10 and 5,
  // so 50 * pi. The bolt circle of radius 3 takes 9 * pi, and at scale 2 its radius is 6, so 36 *
  // pi. An outline of 37 pieces is split 10, 9, 9, 9 over the sides and encloses the same area.
  const Case cases[] = {
      {"plain", plate(200, 100), {1, {}, 20000}},
      {"outline of many pieces", plate(200, 100, 37), {1, {}, 20000}},
      {"hole and slot", plate(200, 100).hole(20, 20, 10).slot(50, 50, 90, 50, 10), {3, {}, 20000 - 25 * pi - 400 - 25 * pi}},
      {"etch mark", plate(200, 100).etch(10, 90, 60, 90), {2, {}, 20000}},
      {"open path", plate(200, 100).open_path({{150, 10}, {190, 10}, {190, 30}}), {2, {"open_contour"}, std::nullopt}},
      {"duplicate", plate(200, 100).line({10, 10}, {10, 50}).duplicate("CUT"), {2, {"duplicate_edge", "open_contour"}, std::nullopt}},
      {"spline", plate(200, 100).spline({{120, 60}, {130, 80}, {140, 60}, {120, 60}}, 2), {2, {}, std::nullopt}},
      {"ellipse", plate(200, 100).ellipse({150, 50}, {10, 0}, 0.5), {2, {}, 20000 - 50 * pi}},
      {"block inserts", plate(200, 100).block("BOLT", bolt).insert("BOLT", {30, 70}).insert("BOLT", {60, 70}, 2),
       {3, {}, 20000 - 9 * pi - 36 * pi}},
      {"invisible", plate(200, 100).hole(20, 20, 10).invisible(), {1, {"hidden_content"}, std::nullopt}},
      {"hidden layer", plate(200, 100).layer("CUT", true), {0, {"hidden_content"}, std::nullopt}},
      {"unassigned layer", plate(200, 100).line({1, 1}, {2, 2}, "DIMS"), {1, {"layer_unassigned"}, std::nullopt}},
      {"text", plate(200, 100).text({5, 5}, "PART 7"), {1, {}, 20000}},
      {"inch", plate(2, 1).inch(), {1, {}, 2 * 25.4 * 25.4}},
      {"no units", plate(2, 1).no_units(), {0, {"units_unknown"}, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyze(test::read_dxf(c.plate.dxf()), Profile::cut_etch());
    EXPECT_EQ(a.contours.size(), c.expected.contours);
    EXPECT_EQ(test::names(a.issues), c.expected.findings);
    if (c.expected.net_area) {
      // Fatal, because the next line dereferences totals.
      ASSERT_TRUE(a.totals.has_value());
      EXPECT_NEAR(a.totals->net_area_mm2, *c.expected.net_area, 1e-9);
    }
  }
}

}  // namespace
}  // namespace kavrin_inspect
