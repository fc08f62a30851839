/*
 * Checks that the names of the table fields and decimal signs survive a round trip through text
 * and value tree, and that near misses are refused with exact messages. The accepted names come
 * from `json_names`, while the refusals spell the list out, so a changed name or order shows up
 * there.
 */
#include "kavrin_model/contract/table_fields.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_refusals;

template <class E>
void expect_names_read_back() {
  // The `E{}` argument serves to pick the overload for this enum.
  for (std::string_view name : json_names(E{})) {
    const std::string text = "\"" + std::string(name) + "\"";
    auto value = json::from_text<E>(text);
    ASSERT_TRUE(value.ok()) << text;
    EXPECT_EQ(json::to_text(*value), text);
    EXPECT_EQ(json::to_value(*value), json::Value(std::string(name)));
  }
}

TEST(TableFields, EveryNameReadsAndWritesBack) {
  expect_names_read_back<TableField>();
  expect_names_read_back<DecimalSign>();
  EXPECT_EQ(*json::from_text<TableField>(R"({"thickness":null})"), TableField::Thickness);
  // Null means an empty optional, though the bare `TableField` refuses it below.
  EXPECT_EQ(json::from_text<std::optional<DecimalSign>>("null").value(), std::nullopt);
  EXPECT_EQ(json::to_text(std::optional<DecimalSign>()), "null");
  EXPECT_EQ(json::to_value(std::optional<TableField>()), json::Value());
}

TEST(TableFields, Refusals) {
  const std::string fields =
      "expected one of `key`, `part_number`, `file`, `quantity`, `unit`, `material`, `thickness`, "
      "`revision`";
  // Names are matched whole, without trimming or folding case, so ` quantity ` with its spaces is
  // unknown. For two keys the text reader stops at the comma in column 18, before it sees `key`.
  expect_refusals<TableField>({
      {R"("Quantity")", "unknown variant `Quantity`, " + fields + " at line 1 column 10",
       "unknown variant `Quantity`, " + fields},
      {R"("quantities")", "unknown variant `quantities`, " + fields + " at line 1 column 12",
       "unknown variant `quantities`, " + fields},
      {R"(" quantity ")", "unknown variant ` quantity `, " + fields + " at line 1 column 12",
       "unknown variant ` quantity `, " + fields},
      {R"({"thickness":null,"key":null})", "expected value at line 1 column 18",
       "invalid value: map, expected map with a single key"},
      {R"({"thickness":0})", "invalid type: integer `0`, expected unit at line 1 column 14",
       "invalid type: integer `0`, expected unit"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
  });
  expect_refusals<DecimalSign>({
      {R"("Point")",
       "unknown variant `Point`, expected one of `point`, `comma`, `undecided` at line 1 column 7",
       "unknown variant `Point`, expected one of `point`, `comma`, `undecided`"},
  });
}

}  // namespace
}  // namespace kavrin_model::contract
