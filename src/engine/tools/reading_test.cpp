// The layer roles the single-drawing tools make from their options, and the view of a drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf_plate.hpp"
#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_engine::tools {
namespace {

namespace json = kavrin_model::json;
using kavrin_inspect::Process;
using kavrin_inspect::testing::Plate;
using kavrin_inspect::testing::plate;

// An unreadable text fails the test and yields an empty drawing, so the caller can go on.
kavrin_geom::Drawing drawing_of(const std::string& dxf) {
  auto drawing = kavrin_io_dxf::read(dxf);
  EXPECT_TRUE(drawing.ok());
  return drawing.ok() ? std::move(drawing).value() : kavrin_geom::Drawing{};
}

TEST(Profile, RulesFromTheReading) {
  const auto drawing = drawing_of(
      plate(10, 10).line({0, 0}, {5, 5}, "0").text({1, 1}, "label", 2.5, "NOTES").dxf());
  auto plain = profile(drawing, {});
  ASSERT_TRUE(plain.ok());
  // With an empty reading only the two built-in rules exist; layer 0 has geometry and still gets
  // none.
  EXPECT_EQ(plain->layers, (kavrin_inspect::LayerMap{{"CUT", Process::Cut}, {"ETCH", Process::Etch}}));

  Reading others;
  others.others = "cut";
  // Layer names are compared with their case, so CUT and cut are two layers with separate rules.
  others.layers = {{"CUT", "ignore"}, {"cut", "etch"}};
  auto ruled = profile(drawing, others);
  ASSERT_TRUE(ruled.ok());
  // Layer 0 gets its rule from others. NOTES is missing because it holds only text, and ETCH keeps
  // its built-in rule although no entity lies on it.
  EXPECT_EQ(ruled->layers, (kavrin_inspect::LayerMap{{"0", Process::Cut}, {"CUT", Process::Ignore},
                                                     {"ETCH", Process::Etch}, {"cut", Process::Etch}}));

  // Each call starts from a fresh reading, so the one change made is the only possible cause of
  // the refusal.
  auto refused = [&](auto change) {
    Reading reading;
    change(reading);
    const auto made = profile(drawing, reading);
    return !made.ok() && made.error() == Failure::BadReading;
  };
  EXPECT_TRUE(refused([](Reading& r) { r.unit = "MM"; }));
  EXPECT_TRUE(refused([](Reading& r) { r.unit = "inches"; }));
  EXPECT_TRUE(refused([](Reading& r) { r.layers = {{"CUT", "Cut"}}; }));
  EXPECT_TRUE(refused([](Reading& r) { r.others = "Cut"; }));
  EXPECT_TRUE(refused([](Reading& r) { r.tolerance = 1.5; }));
  EXPECT_TRUE(refused([](Reading& r) { r.tolerance = std::nan(""); }));
  // 0 is the lower end of the accepted range and must not be taken for a missing value.
  EXPECT_FALSE(refused([](Reading& r) { r.tolerance = 0; }));
}

TEST(Profile, ToleranceZeroJoinsOnlyCoincidentEnds) {
  const auto drawing = drawing_of(Plate()
                                      .line({0, 0}, {10, 0})
                                      .line({10, 0}, {10, 10})
                                      .line({10.0005, 10}, {0, 10})
                                      .dxf());
  // The profile result is used without a check, so the tolerance passed in must be from 0 to 1.
  auto count = [&](double tolerance) {
    Reading reading;
    reading.tolerance = tolerance;
    return kavrin_inspect::analyze(drawing, *profile(drawing, reading)).contours.size();
  };
  // The second line ends at x 10 and the third starts at 10.0005. That gap of 0.0005 is within
  // 0.001, so all three lines make one contour.
  EXPECT_EQ(count(0.001), 1u);
  // At 0 the first two lines still share the point (10, 0) exactly, while the third becomes a
  // contour of its own.
  EXPECT_EQ(count(0), 2u);
}

TEST(View, UnitsLayersAndFailures) {
  package::Package package;
  package.add("plain.dxf", plate(100, 50).etch(10, 10, 20, 10).line({200, 0}, {201, 60}, "0")
                               .no_units().dxf(), {});
  package.add("part.dwg", "AC1015" + std::string(64, '\0'), {});
  auto bbox = [](const json::Value& v) {
    std::string out;
    json::write_value(out, *v.as_object()->find("bbox_mm"));
    return out;
  };
  auto paths = [](const json::Value& v) { return v.as_object()->find("paths")->as_array()->size(); };

  const auto own = view(package, "plain.dxf", {});
  ASSERT_TRUE(own.ok());
  EXPECT_TRUE(own->as_object()->find("unit")->is_null());
  // The line on layer 0 reaches x 201 but has no rule, so it does not widen the box.
  EXPECT_EQ(bbox(*own), "[0.0,0.0,100.0,50.0]");
  // The outline and the etch line.
  EXPECT_EQ(paths(*own), 2u);

  Reading inch;
  inch.unit = "inch";
  const auto scaled = view(package, "plain.dxf", inch);
  ASSERT_TRUE(scaled.ok());
  EXPECT_EQ(*scaled->as_object()->find("unit")->as_string(), "inch");
  // The same numbers read as inches: 100 · 25.4 = 2540 and 50 · 25.4 = 1270.
  EXPECT_EQ(bbox(*scaled), "[0.0,0.0,2540.0,1270.0]");

  Reading ruled;
  // Others adds the line on layer 0 while the named rule drops the etch line, so the count of
  // paths stays 2 for different paths.
  ruled.others = "cut";
  ruled.layers = {{"ETCH", "ignore"}};
  const auto more = view(package, "plain.dxf", ruled);
  ASSERT_TRUE(more.ok());
  EXPECT_EQ(paths(*more), 2u);  // the outline and the line on layer 0, no etch

  Reading mil;
  mil.unit = "mil";
  // The three failures come from the name, the content and the reading, in the order view() tests
  // them.
  EXPECT_EQ(view(package, "missing.dxf", {}).error(), Failure::NoSuchFile);
  EXPECT_EQ(view(package, "part.dwg", {}).error(), Failure::NotDxf);
  EXPECT_EQ(view(package, "plain.dxf", mil).error(), Failure::BadReading);
}

}  // namespace
}  // namespace kavrin_engine::tools
