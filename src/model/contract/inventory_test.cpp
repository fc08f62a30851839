/*
 * Pins the JSON form of Inventory and SideInventory: which texts are read, what is written back
 * and how refusals are worded. Accepted texts go through expect_reads_as, which reads each one
 * straight from text and again through a parsed value, then checks the compact text written for
 * the expected record. Refused texts go through expect_refusals, where the text reader's message
 * carries a position and the value reader's does not.
 */
#include "kavrin_model/contract/inventory.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// Already in written form, so one string serves as input and as expected output. It is 40
// characters long, and the columns expected in Refusals count on that.
const std::string kEmptySide = R"({"files":0,"by_role":{},"unreadable":[]})";

// Side a may be left out, be null, or be null in the first array slot; each reads as nullopt and
// is written as an explicit null.
TEST(Inventory, OneDeliveryWritesANullSideA) {
  const Inventory only_b{std::nullopt, SideInventory{}};
  const std::string written = R"({"a":null,"b":)" + kEmptySide + "}";
  expect_reads_as(R"({"b":)" + kEmptySide + "}", only_b, written);
  expect_reads_as(written, only_b, written);
  expect_reads_as("[null," + kEmptySide + "]", only_b, written);
}

// Two orders are at stake: to_text keeps the role order, while the value tree writes its keys
// alphabetically, so part_drawing comes first in written and last in sorted_side. The bom count of
// 0 is kept, not dropped.
TEST(Inventory, RolesWrittenInRoleOrderAndSortedAsAValue) {
  const SideInventory side{
      3,
      {{FileRole::DrawingPdf, 1}, {FileRole::Bom, 0}, {FileRole::PartDrawing, 2}},
      {"a b.dxf", "z.dwg"}};
  const std::string written =
      R"({"files":3,"by_role":{"part_drawing":2,"bom":0,"drawing_pdf":1},"unreadable":["a b.dxf","z.dwg"]})";
  expect_reads_as(
      R"({"unreadable":["a b.dxf","z.dwg"],"by_role":{"drawing_pdf":1,"bom":0,"part_drawing":2},"files":3})",
      side, written);
  expect_reads_as(R"([3,{"bom":0,"part_drawing":2,"drawing_pdf":1},["a b.dxf","z.dwg"]])", side,
                  written);
  std::string sorted;
  json::write_value(sorted, json::to_value(Inventory{side, side}));
  const std::string sorted_side =
      R"({"by_role":{"bom":0,"drawing_pdf":1,"part_drawing":2},"files":3,"unreadable":["a b.dxf","z.dwg"]})";
  EXPECT_EQ(sorted, R"({"a":)" + sorted_side + R"(,"b":)" + sorted_side + "}");
  // A role given twice keeps its last count.
  expect_reads_as(R"({"files":2,"by_role":{"bom":1,"bom":2},"unreadable":[]})",
                  SideInventory{2, {{FileRole::Bom, 2}}, {}},
                  R"({"files":2,"by_role":{"bom":2},"unreadable":[]})");
}

TEST(Inventory, Refusals) {
  // A refused number is placed at its last character: nine characters precede 2.0, so it ends in
  // column 12.
  expect_refusals<SideInventory>({
      {R"({"files":2.0,"by_role":{},"unreadable":[]})",
       "invalid type: floating point `2.0`, expected u64 at line 1 column 12",
       "invalid type: floating point `2.0`, expected u64"},
      {R"({"files":-1,"by_role":{},"unreadable":[]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 11",
       "invalid value: integer `-1`, expected u64"},
      {R"({"files":1,"by_role":{"drawing":1},"unreadable":[]})",
       "unknown variant `drawing`, expected one of `part_drawing`, `bom`, `drawing_pdf`, "
       "`model_step`, `other` at line 1 column 31",
       "unknown variant `drawing`, expected one of `part_drawing`, `bom`, `drawing_pdf`, "
       "`model_step`, `other`"},
      {R"({"files":1,"by_role":{}})", "missing field `unreadable` at line 1 column 24",
       "missing field `unreadable`"},
      {R"([0,{}])",
       "invalid length 2, expected struct SideInventory with 3 elements at line 1 column 6",
       "invalid length 2, expected struct SideInventory with 3 elements"},
      {"0", "invalid type: integer `0`, expected struct SideInventory at line 1 column 1",
       "invalid type: integer `0`, expected struct SideInventory"},
  });
  // The surplus null starts at column 48: 6 for the opening, 40 for the side, 1 for the comma.
  expect_refusals<Inventory>({
      {R"({"b":)" + kEmptySide + R"(,"c":null})",
       "unknown field `c`, expected `a` or `b` at line 1 column 49",
       "unknown field `c`, expected `a` or `b`"},
      {R"({"a":null})", "missing field `b` at line 1 column 10", "missing field `b`"},
      {"[" + kEmptySide + "]",
       "invalid length 1, expected struct Inventory with 2 elements at line 1 column 42",
       "invalid length 1, expected struct Inventory with 2 elements"},
      {"[null," + kEmptySide + ",null]", "trailing characters at line 1 column 48",
       "invalid length 3, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct Inventory at line 1 column 4",
       "invalid type: boolean `true`, expected struct Inventory"},
  });
  EXPECT_EQ(testing::text_error<Inventory>(R"({"a":null,"a":null})"),
            "duplicate field `a` at line 1 column 13");
}

}  // namespace
}  // namespace kavrin_model::contract
