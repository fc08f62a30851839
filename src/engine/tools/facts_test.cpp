// The facts document of one drawing.
#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/tools/reading.hpp"

namespace kavrin_engine::tools {
namespace {

namespace json = kavrin_model::json;
using kavrin_inspect::testing::Plate;
using kavrin_inspect::testing::plate;

std::string compact(const json::Value& value) {
  std::string out;
  json::write_value(out, value);
  return out;
}

// Stores the text as p.dxf and returns its facts. A failure is recorded in the test and gives a
// null value.
json::Value facts_of(const std::string& dxf, const Reading& reading = {}) {
  package::Package package;
  package.add("p.dxf", dxf, {});
  auto made = facts(package, "p.dxf", reading);
  EXPECT_TRUE(made.ok());
  return made.ok() ? std::move(made).value() : json::Value();
}

// The pointers are not checked, so v must be an object that has the key.
const json::Value& at(const json::Value& v, std::string_view key) { return *v.as_object()->find(key); }

// The layer object of that name, compact.
std::string layer(const json::Value& facts, std::string_view name) {
  for (const json::Value& l : *at(facts, "layers").as_array()) {
    if (*at(l, "name").as_string() == name) return compact(l);
  }
  // A text that no layer object can equal, so a test can also state that a layer is absent.
  return "<none>";
}

TEST(Facts, LayersAndTheirRoles) {
  const std::string dxf = plate(100, 50).line({0, 0}, {5, 5}, "0").text({1, 1}, "t", 2.5, "NOTES")
                              .layer("EMPTY").layer("EMPTY").dxf();
  const json::Value plain = facts_of(dxf);
  // The line on layer 0 counts as geometry but no rule covers it, hence unassigned.
  EXPECT_NE(layer(plain, "0").find(R"("assumed":false,"contour_entities":1,"entities":1,)"),
            std::string::npos);
  EXPECT_NE(layer(plain, "0").find(R"("process":"unassigned")"), std::string::npos);
  EXPECT_EQ(layer(plain, "NOTES"),
            R"({"assumed":false,"contour_entities":0,"entities":1,"hidden":false,"length_mm":-0.0,"name":"NOTES","process":"none"})");
  EXPECT_EQ(layer(plain, "EMPTY"),
            R"({"assumed":false,"contour_entities":0,"entities":0,"hidden":false,"length_mm":-0.0,"name":"EMPTY","process":"none"})");
  // The outline alone gives the length: 2 · (100 + 50) = 300.
  EXPECT_EQ(layer(plain, "CUT"),
            R"({"assumed":false,"contour_entities":1,"entities":1,"hidden":false,"length_mm":300.0,"name":"CUT","process":"cut"})");
  EXPECT_EQ(at(plain, "layers").as_array()->size(), 4u);  // the table's EMPTY once

  Reading others;
  others.others = "cut";
  // GONE has a rule but is in neither the layer table nor the entities, so the document must not
  // list it.
  others.layers = {{"CUT", "ignore"}, {"GONE", "cut"}};
  const json::Value ruled = facts_of(dxf, others);
  // Layer 0 gets its rule only through others. CUT is named in the reading, and NOTES holds only
  // text, so others does not reach it.
  EXPECT_NE(layer(ruled, "0").find(R"("assumed":true)"), std::string::npos);
  EXPECT_NE(layer(ruled, "CUT").find(R"("assumed":false)"), std::string::npos);
  EXPECT_NE(layer(ruled, "NOTES").find(R"("process":"none")"), std::string::npos);
  EXPECT_EQ(layer(ruled, "GONE"), "<none>");
  // CUT is ignored now, so its closed outline drops out and the line on layer 0 is the one contour
  // left.
  EXPECT_EQ(compact(at(ruled, "contours")), R"({"cut_closed":0,"cut_open":1,"etch":0})");
}

TEST(Facts, UnitsAndSizes) {
  const json::Value inch = facts_of(plate(10, 5).inch().dxf());
  // 10 and 5 inches times 25.4 give 254 and 127, and the file's own numbers must come back from
  // them unchanged.
  EXPECT_EQ(compact(at(inch, "size_mm")), "[254.0,127.0]");
  EXPECT_EQ(compact(at(inch, "size_file_units")), "[10.0,5.0]");
  EXPECT_EQ(compact(at(inch, "unit")), R"({"code":1,"confirmed":false,"stated":"inch","used":"inch"})");
  EXPECT_EQ(compact(at(inch, "version")), R"({"code":"AC1015","release":"AutoCAD 2000"})");

  Reading mm;
  mm.unit = "mm";
  const json::Value confirmed = facts_of(plate(10, 5).no_units().dxf(), mm);
  // The unit comes from the reading alone: used is mm, while stated and code stay null because the
  // file has none.
  EXPECT_EQ(compact(at(confirmed, "unit")), R"({"code":null,"confirmed":true,"stated":null,"used":"mm"})");

  const json::Value unsupported = facts_of(plate(10, 5).units(3).dxf());
  // The code 3 is passed on as found, but it names no unit the tool uses, so stated and used are
  // null.
  EXPECT_EQ(compact(at(unsupported, "unit")), R"({"code":3,"confirmed":false,"stated":null,"used":null})");
  EXPECT_TRUE(at(unsupported, "size_mm").is_null());
  EXPECT_TRUE(at(unsupported, "totals").is_null());
  // The size in file units survives without a usable unit, since it needs no conversion.
  EXPECT_EQ(compact(at(unsupported, "size_file_units")), "[10.0,5.0]");
  const json::Value& issue = (*at(unsupported, "issues").as_array())[0];
  // The first finding points at no entity, so its box is all zeros and it lists no lines.
  EXPECT_EQ(compact(at(issue, "bbox")), "[0.0,0.0,0.0,0.0]");
  EXPECT_EQ(compact(at(issue, "lines")), "[]");
}

TEST(Facts, FindingsNameTheirFirstLines) {
  Plate many = plate(100, 100);
  many.layer("HIDDEN", true);
  // The twenty short lines stand 1 apart and are only 0.5 long, so none touches the next. They
  // give a finding with more entities than the 12 lines shown.
  for (int i = 0; i < 20; ++i) many.line({200.0 + i, 0}, {200.0 + i, 0.5}, "HIDDEN");
  const json::Value document = facts_of(many.dxf());
  bool seen = false;
  for (const json::Value& issue : *at(document, "issues").as_array()) {
    const auto n = at(issue, "entities").as_number()->u;
    // The list stops at 12 while the count goes on: 20 entities give 12 lines, 3 would give 3.
    EXPECT_EQ(at(issue, "lines").as_array()->size(), std::min<std::uint64_t>(n, 12));
    seen = seen || n > 12;
  }
  // Without this the test would also pass if no finding went over the limit.
  EXPECT_TRUE(seen) << compact(at(document, "issues"));
}

TEST(Facts, FailureCodesInOrder) {
  package::Package package;
  package.add("p.pdf", "%PDF-1.7", {});
  package.add("p.dxf", plate(10, 10).dxf(), {});
  // The same bad unit goes into all three calls, so each result shows which check comes first: the
  // missing name hides the unreadable content, and that hides the bad unit.
  Reading yard;
  yard.unit = "yard";
  EXPECT_EQ(facts(package, "q.dxf", yard).error(), Failure::NoSuchFile);
  EXPECT_EQ(facts(package, "p.pdf", yard).error(), Failure::NotDxf);
  EXPECT_EQ(facts(package, "p.dxf", yard).error(), Failure::BadReading);
}

}  // namespace
}  // namespace kavrin_engine::tools
