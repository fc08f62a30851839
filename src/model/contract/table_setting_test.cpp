/*
 * Pins down the JSON form of table settings, from a single column entry up to a whole list read by
 * table_settings_from_text. The reading tests show that optional members may be missing or null,
 * that arrays work as well as objects, and that values are stored without judging their meaning.
 * The refusal tests fix the exact error wording and position, so a change to a member's name,
 * order or type shows up here.
 */
#include "kavrin_model/contract/table_setting.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// The written form names the three optional members as null even when the input left them out.
const std::string kMinimal =
    R"({"side":"a","file":"bom.xlsx","sheet":null,"header_row":null,"decimal":null,"columns":[],"sum_duplicates":false})";

TEST(TableSetting, OptionalMembersAbsentOrNullReadAlike) {
  // Only the file is set, so the comparison also relies on the defaults: side "a", no columns and
  // sum_duplicates false.
  TableSetting minimal;
  minimal.file = "bom.xlsx";
  expect_reads_as(R"({"side":"a","file":"bom.xlsx","columns":[],"sum_duplicates":false})", minimal,
                  kMinimal);
  expect_reads_as(kMinimal, minimal, kMinimal);
  // By position nothing can be left out: the three nulls keep the empty column list and the flag
  // in places six and seven.
  expect_reads_as(R"(["a","bom.xlsx",null,null,null,[],false])", minimal, kMinimal);
}

TEST(TableSetting, ValuesPassUnchecked) {
  // Heading row 0, an undecided sign and column texts that are not letters are left to the
  // specification's value rules; an empty sheet name is a present name.
  const TableSetting loose{.side = Side::B,
                           .file = "t.csv",
                           .sheet = "",
                           .header_row = 0,
                           .decimal = DecimalSign::Undecided,
                           .columns = {{TableField::Quantity, "d"},
                                       {TableField::File, "ABCD"},
                                       {TableField::Quantity, "d"}},
                           .sum_duplicates = true};
  // The members arrive in reverse order and the three columns use three spellings: an object, a
  // [field, column] array, and an object whose field is {"quantity":null}. They read alike and are
  // written as plain objects. The repeated "d" column is kept, as reading does not remove
  // duplicates.
  expect_reads_as(
      R"({"sum_duplicates":true,"columns":[{"column":"d","field":"quantity"},["file","ABCD"],)"
      R"({"field":{"quantity":null},"column":"d"}],"decimal":"undecided","header_row":0,"sheet":"","file":"t.csv","side":"b"})",
      loose,
      R"({"side":"b","file":"t.csv","sheet":"","header_row":0,"decimal":"undecided","columns":)"
      R"([{"field":"quantity","column":"d"},{"field":"file","column":"ABCD"},{"field":"quantity","column":"d"}],"sum_duplicates":true})");
  // 4294967295 is the largest header row a 32-bit unsigned member can hold; the refusal test below
  // shows that one more is turned down. Here the input is the record's own written text, which
  // makes this a round trip.
  const TableSetting comma{Side::A, "x", "Sheet 1", 4294967295u, DecimalSign::Comma, {}, false};
  expect_reads_as(
      json::to_text(comma), comma,
      R"({"side":"a","file":"x","sheet":"Sheet 1","header_row":4294967295,"decimal":"comma","columns":[],"sum_duplicates":false})");
}

TEST(TableSetting, Refusals) {
  // An unknown member's message lists the known names in member order, so adding, renaming or
  // moving a member of TableSetting changes this text.
  const std::string keys =
      "expected one of `side`, `file`, `sheet`, `header_row`, `decimal`, `columns`, "
      "`sum_duplicates`";
  // Complete but for the optional members, and 59 characters long with its final comma. A case
  // appends one header_row or decimal: "header_row": ends at 72, so the value -1 ends at column
  // 74.
  const std::string head = R"({"side":"a","file":"f","columns":[],"sum_duplicates":false,)";
  // Numbers are not converted: 2.0 is refused although it is whole, "3" because it is a string,
  // and 0 does not stand for false. Member names and variants are case-sensitive, so "Side" is
  // unknown and "Comma" is no decimal sign. A wrong container is reported before its bracket is
  // taken, which puts {"columns":{}} at column 11 and not 12.
  expect_refusals<TableSetting>({
      {R"({"side":"a","file":"f","columns":[]})",
       "missing field `sum_duplicates` at line 1 column 36", "missing field `sum_duplicates`"},
      {R"({"side":"a","file":"f","sum_duplicates":false})",
       "missing field `columns` at line 1 column 46", "missing field `columns`"},
      {R"({"file":"f","sum_duplicates":false})", "missing field `side` at line 1 column 35",
       "missing field `side`"},
      {head + R"("header_row":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 74",
       "invalid value: integer `-1`, expected u32"},
      {head + R"("header_row":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 82",
       "invalid value: integer `4294967296`, expected u32"},
      {head + R"("header_row":2.0})",
       "invalid type: floating point `2.0`, expected u32 at line 1 column 75",
       "invalid type: floating point `2.0`, expected u32"},
      {head + R"("header_row":"3"})",
       R"(invalid type: string "3", expected u32 at line 1 column 75)",
       R"(invalid type: string "3", expected u32)"},
      {head + R"("decimal":"Comma"})",
       "unknown variant `Comma`, expected one of `point`, `comma`, `undecided` at line 1 column 76",
       "unknown variant `Comma`, expected one of `point`, `comma`, `undecided`"},
      {R"({"sum_duplicates":0})",
       "invalid type: integer `0`, expected a boolean at line 1 column 19",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"sum_duplicates":"true"})",
       R"(invalid type: string "true", expected a boolean at line 1 column 24)",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"Side":"a"})", "unknown field `Side`, " + keys + " at line 1 column 7",
       "unknown field `Side`, " + keys},
      {R"(["a","f",null,null,null,[]])",
       "invalid length 6, expected struct TableSetting with 7 elements at line 1 column 27",
       "invalid length 6, expected struct TableSetting with 7 elements"},
      {R"({"columns":["B"]})",
       R"(invalid type: string "B", expected struct TableColumn at line 1 column 15)",
       R"(invalid type: string "B", expected struct TableColumn)"},
      {R"({"columns":{}})", "invalid type: map, expected a sequence at line 1 column 11",
       "invalid type: map, expected a sequence"},
  });
  // The second side is refused as soon as its key has been read, at column 18, whatever its value.
  EXPECT_EQ(testing::text_error<TableSetting>(R"({"side":"a","side":"b"})"),
            "duplicate field `side` at line 1 column 18");
}

TEST(TableColumn, Refusals) {
  // Unlike the field of a ReadColumn, which may be null or missing, the field of a TableColumn is
  // required. Two cases fail with different words in the two messages: for a null field the text
  // reader expects a value at that point, and for a third array element it reports trailing
  // characters where the other message gives the length.
  expect_refusals<TableColumn>({
      {R"({"field":"key"})", "missing field `column` at line 1 column 15",
       "missing field `column`"},
      {"{}", "missing field `field` at line 1 column 2", "missing field `field`"},
      {R"(["key"])",
       "invalid length 1, expected struct TableColumn with 2 elements at line 1 column 7",
       "invalid length 1, expected struct TableColumn with 2 elements"},
      {R"({"field":null,"column":"A"})", "expected value at line 1 column 10",
       "invalid type: null, expected string or map"},
      {R"({"field":"key","col":"A"})",
       "unknown field `col`, expected `field` or `column` at line 1 column 20",
       "unknown field `col`, expected `field` or `column`"},
      {R"(["key","A",true])", "trailing characters at line 1 column 12",
       "invalid length 3, expected fewer elements in array"},
  });
}

TEST(TableSetting, TablesFile) {
  // Blanks around and inside the list are accepted, and an empty list is a valid result rather
  // than an error.
  auto empty = table_settings_from_text(" [ ]\n");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // Two settings for one table are both read; the specification's value rules refuse the second.
  auto two = table_settings_from_text(
      R"([{"side":"a","file":"f","sheet":"A","columns":[],"sum_duplicates":false},)"
      R"({"side":"a","file":"f","sheet":"B","columns":[],"sum_duplicates":true}])");
  // The size must be asserted before the elements are indexed, or a short list would be read past
  // its end.
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].sheet, "A");
  EXPECT_EQ((*two)[1].sheet, "B");
  // The top level must be exactly one list: a lone setting is not wrapped into one, and null or
  // empty text does not mean an empty list. One bad element fails the whole read, even after a
  // good setting; the 5 is reported at column 62, after the bracket, a 59-character object and a
  // comma.
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"side":"a","file":"f","columns":[],"sum_duplicates":false})",
       "invalid type: map, expected a sequence at line 1 column 0"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"([{"side":"a","file":"f","columns":[],"sum_duplicates":false},5])",
       "invalid type: integer `5`, expected struct TableSetting at line 1 column 62"},
  };
  for (const Case& c : cases) {
    auto read = table_settings_from_text(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.error().display(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
