// The duplicates tool over small generated deliveries.
#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/tools/duplicates.hpp"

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

package::Package of(const std::vector<std::pair<std::string, std::string>>& files) {
  package::Package out;
  // Each pair is a file name and then its content, so a test can give several names the same
  // bytes.
  for (const auto& [name, bytes] : files) out.add(name, bytes, {});
  return out;
}

// The plate 100 × 50 with one hole, its outline drawn where it is moved to.
std::string moved_plate(double dx, double dy, double hole_x = 20) {
  // The corners are absolute and the hole is placed from the moved corner, so dx and dy change the
  // bytes but not the shape. With dx 500 and dy 300 the hole lands at x 520, y 320.
  return Plate()
      .polyline({{dx, dy, 0}, {dx + 100, dy, 0}, {dx + 100, dy + 50, 0}, {dx, dy + 50, 0}}, true)
      .hole(dx + hole_x, dy + 20, 8)
      .dxf();
}

TEST(Duplicates, WhatIsReadAndWhereItIsListed) {
  // a.txt is passed over rather than called unreadable: each list stays empty and checked is 0,
  // while the tolerance is still echoed.
  EXPECT_EQ(compact(duplicates(of({{"a.txt", "x"}}), 0.25)),
            R"({"checked":0,"groups":[],"single":[],"tol_mm":0.25,"unjudged":[],"unreadable":[]})");

  const std::string part = moved_plate(0, 0);
  // Nine files go in. part.dxf.bak and part.dwg hold the bytes of PART.DXF yet turn up in no list
  // below, so the ending of the name decides, in capitals or not.
  const auto package = of({{"PART.DXF", part},
                           {"copy.dxf", part},
                           {"moved.dxf", moved_plate(500, 300)},
                           {"part.dxf.bak", part},
                           {"part.dwg", part},
                           {"longer.dxf", plate(200, 50).hole(20, 20, 8).dxf()},
                           {"more-holes.dxf", plate(100, 50).hole(20, 20, 8).hole(60, 20, 8).dxf()},
                           {"no-unit.dxf", plate(100, 50).no_units().dxf()},
                           {"damaged.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"}});
  const json::Value answer = duplicates(package, 0.001);
  const json::Object& object = *answer.as_object();
  EXPECT_EQ(compact(*object.find("checked")), "6");
  EXPECT_EQ(compact(*object.find("single")), R"(["longer.dxf","more-holes.dxf"])");
  EXPECT_EQ(compact(*object.find("unjudged")), R"(["no-unit.dxf"])");
  EXPECT_EQ(compact(*object.find("unreadable")), R"(["damaged.dxf"])");
  const json::Array& groups = *object.find("groups")->as_array();
  ASSERT_EQ(groups.size(), 1u);
  const json::Object& group = *groups[0].as_object();
  EXPECT_EQ(compact(*group.find("files")), R"(["PART.DXF","copy.dxf","moved.dxf"])");
  // moved.dxf has the shape of the other two but not their bytes, so it is in files and missing
  // here.
  EXPECT_EQ(compact(*group.find("same_bytes")), R"([["PART.DXF","copy.dxf"]])");
  // The outline covers 100 × 50 = 5000, and the hole of diameter 8 takes away π · 4² = 16π, about
  // 50.27.
  EXPECT_DOUBLE_EQ(group.find("net_area_mm2")->as_number()->f, 5000 - 16 * M_PI);

  // Jobs run out of turn group the same; a tolerance of 0 still finishes.
  const Runner backwards = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    // The decrement happens inside the condition, so job 0 still runs and no wrapped unsigned
    // index reaches a job: a count of 3 runs 2, 1, 0.
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  // Whole answers are compared, so the order inside the lists must not depend on the order of the
  // jobs either.
  EXPECT_EQ(duplicates(package, 0.001, backwards), answer);
  const json::Value exact = duplicates(of({{"a.dxf", part}, {"b.dxf", part}}), 0);
  EXPECT_EQ(compact(*exact.as_object()->find("single")), "[]");
}

TEST(Duplicates, AReadIsHeldAgainstRepresentativesOnly) {
  // b matches a, c matches b but not a: c opens its own group.
  const auto package = of({{"a.dxf", moved_plate(0, 0, 20)},
                           {"b.dxf", moved_plate(0, 0, 20.4)},
                           {"c.dxf", moved_plate(0, 0, 20.8)}});
  // The holes sit at 20, 20.4 and 20.8. b is 0.4 from a, within 0.5, and joins it; c is 0.4 from b
  // but 0.8 from a, the representative, and so stays alone.
  const json::Value answer = duplicates(package, 0.5);
  const json::Object& object = *answer.as_object();
  EXPECT_EQ(compact(*object.find("single")), R"(["c.dxf"])");
  ASSERT_EQ(object.find("groups")->as_array()->size(), 1u);
  EXPECT_EQ(compact(*(*object.find("groups")->as_array())[0].as_object()->find("files")),
            R"(["a.dxf","b.dxf"])");
}

}  // namespace
}  // namespace kavrin_engine::tools
