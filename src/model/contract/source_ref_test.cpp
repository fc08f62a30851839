/*
 * Checks reading, writing and refusal of `SourceRef`, a choice between several record kinds told
 * apart by a `type` tag. In an object the tag may stand anywhere, in an array it must come first,
 * and the writer puts it in front. Members are checked against the kind once the tag is known, so
 * the text reader reports most member faults at the closing bracket, but a bad tag at the tag
 * itself. Further tests set the sorted order of the value tree against the document order that the
 * text reader keeps.
 */
#include "kavrin_model/contract/source_ref.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;
using DxfEntity = SourceRef::DxfEntity;

// Shared by the refusals of unknown tags, so a new kind of reference has to be added here in the
// order the reader lists them.
const std::string kVariants =
    "expected one of `file`, `dxf_entity`, `table_cell`, `pdf_region`, `step_face`";

TEST(SourceRef, TagMayStandAnywhereAndIsWrittenFirst) {
  const std::string file = R"({"type":"file","side":"b","file":"x.dxf"})";
  const SourceRef x{SourceRef::File{Side::B, "x.dxf"}};
  expect_reads_as(R"({"side":"b","type":"file","file":"x.dxf"})", x, file);
  expect_reads_as(R"(["file","b","x.dxf"])", x, file);
  // The tag comes last, so the members before it must be kept until the kind is known. The side
  // may be written with an empty map as its content here, which a plain `Side` refuses.
  expect_reads_as(R"({"file":"x.dxf","side":{"b":{}},"type":"file"})", x, file);

  const std::string entity = R"({"type":"dxf_entity","side":"a","file":"p.dxf",)";
  const SourceRef bare{DxfEntity{Side::A, "p.dxf", std::nullopt, std::nullopt, std::nullopt}};
  // An absent handle or layer is written as null, but an absent block path is left out altogether.
  const std::string bare_text = entity + R"("handle":null,"layer":null})";
  expect_reads_as(entity + R"("block_path":null})", bare, bare_text);
  // The array may stop before the block path, the last element, and then it counts as absent.
  expect_reads_as(R"(["dxf_entity","a","p.dxf",null,null])", bare, bare_text);
  const SourceRef nested{
      DxfEntity{Side::A, "p.dxf", "1F", "CUT", std::vector<std::string>{"B1", "B2"}}};
  expect_reads_as(R"(["dxf_entity","a","p.dxf","1F","CUT",["B1","B2"]])", nested,
                  entity + R"("handle":"1F","layer":"CUT","block_path":["B1","B2"]})");

  // The `sheet` key is missing from the input and still reads as no sheet; it comes back as an
  // explicit null.
  expect_reads_as(
      R"({"type":"table_cell","side":"a","file":"bom.xlsx","cell":"C7"})",
      SourceRef{SourceRef::TableCell{Side::A, "bom.xlsx", std::nullopt, *CellRef::from_text("C7")}},
      R"({"type":"table_cell","side":"a","file":"bom.xlsx","sheet":null,"cell":"C7"})");
  // The box takes integers but holds floating-point numbers, so 210 is written back as `210.0`,
  // while the page stays an integer.
  expect_reads_as(R"({"type":"pdf_region","side":"b","file":"s.pdf","page":0,"box":[0,0,210,297]})",
                  SourceRef{SourceRef::PdfRegion{Side::B, "s.pdf", 0, {0, 0, 210, 297}}},
                  R"({"type":"pdf_region","side":"b","file":"s.pdf","page":0,)"
                  R"("box":[0.0,0.0,210.0,297.0]})");
  expect_reads_as(
      R"(["step_face","a","m.step",[],7])",
      SourceRef{SourceRef::StepFace{Side::A, "m.step", {}, 7u}},
      R"({"type":"step_face","side":"a","file":"m.step","component_path":[],"face":7})");
}

TEST(SourceRef, ValueTreeSortsTheKeys) {
  // The block path is present but empty, which is distinct from absent: it is written as `[]`
  // instead of being left out.
  const SourceRef nested{
      DxfEntity{Side::A, "p.dxf", "1F", std::nullopt, std::vector<std::string>{}}};
  std::string sorted;
  json::write_value(sorted, json::to_value(nested));
  // Keys are in text order here, so the tag ends up last, although `to_text` puts it first.
  EXPECT_EQ(
      sorted,
      R"({"block_path":[],"file":"p.dxf","handle":"1F","layer":null,"side":"a","type":"dxf_entity"})");
}

TEST(SourceRef, Refusals) {
  // Lengths in the array messages leave out the tag: `["file","a"]` has two elements and is
  // reported as length 1. Positions show when a fault is found: the unknown tag `File` at its
  // closing quote in column 14, the unknown field `page` only at the closing brace in column 46.
  expect_refusals<SourceRef>({
      {R"({"type":"File","side":"a","file":"x"})",
       "unknown variant `File`, " + kVariants + " at line 1 column 14",
       "unknown variant `File`, " + kVariants},
      {R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9",
       "invalid type: integer `1`, expected variant identifier"},
      {R"({"side":"a"})", "missing field `type` at line 1 column 12", "missing field `type`"},
      {"[]", "missing field `type` at line 1 column 2", "missing field `type`"},
      {"5",
       "invalid type: integer `5`, expected internally tagged enum SourceRef at line 1 column 1",
       "invalid type: integer `5`, expected internally tagged enum SourceRef"},
      {R"({"type":"file","side":"a","file":"x","page":1})",
       "unknown field `page`, expected `side` or `file` at line 1 column 46",
       "unknown field `page`, expected `side` or `file`"},
      {R"({"type":"table_cell","side":"a","file":"x"})", "missing field `cell` at line 1 column 43",
       "missing field `cell`"},
      {R"({"type":"table_cell","side":"a","file":"x","cell":"a1"})",
       R"(not a cell reference: "a1" at line 1 column 55)", R"(not a cell reference: "a1")"},
      {R"({"type":"pdf_region","side":"a","file":"x","page":-1,"box":[0,0,1,1]})",
       "invalid value: integer `-1`, expected u32 at line 1 column 69",
       "invalid value: integer `-1`, expected u32"},
      {R"({"type":"pdf_region","side":"a","file":"x","page":1.5,"box":[0,0,1,1]})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 70",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"type":"pdf_region","side":"a","file":"x","page":1,"box":[0,0,1]})",
       "invalid length 3, expected an array of length 4 at line 1 column 66",
       "invalid length 3, expected an array of length 4"},
      {R"(["dxf_entity","a","p.dxf",null])",
       "invalid length 3, expected struct variant SourceRef::DxfEntity with 5 elements at line 1 "
       "column 31",
       "invalid length 3, expected struct variant SourceRef::DxfEntity with 5 elements"},
      {R"(["file","a","x",null])",
       "invalid length 3, expected 2 elements in sequence at line 1 column 21",
       "invalid length 3, expected 2 elements in sequence"},
      {R"(["file","a"])",
       "invalid length 1, expected struct variant SourceRef::File with 2 elements at line 1 column "
       "12",
       "invalid length 1, expected struct variant SourceRef::File with 2 elements"},
      {R"({"type":"file","side":{"b":1},"file":"x"})",
       "invalid type: integer `1`, expected unit at line 1 column 41",
       "invalid type: integer `1`, expected unit"},
  });
  EXPECT_EQ(testing::text_error<std::vector<SourceRef>>("{}"),
            "invalid type: map, expected a sequence at line 1 column 0");
}

// A second tag is refused as soon as its key is read, at column 32, while a second `side` is found
// only when the held members are checked, at the closing brace in column 48. The last case has
// broken JSON after the tag, yet the tag's error comes out, which shows that nothing beyond it was
// read.
TEST(SourceRef, TextMeetsFaultsInDocumentOrder) {
  // The members after the tag are held in document order with repeated keys, so the text reader
  // names the first fault as it stands; a parsed value has sorted and merged its keys.
  const char* repeated_tag = R"({"type":"file","side":"a","type":"file","file":"x"})";
  EXPECT_EQ(testing::text_error<SourceRef>(repeated_tag),
            "duplicate field `type` at line 1 column 32");
  const char* repeated = R"({"type":"file","side":"a","side":"b","file":"x"})";
  EXPECT_EQ(testing::text_error<SourceRef>(repeated), "duplicate field `side` at line 1 column 48");
  // Parsing merges repeated keys with the last one winning, so the same text that is refused above
  // reads as side `b` here.
  EXPECT_EQ(*json::from_value<SourceRef>(*json::parse(repeated)),
            (SourceRef{SourceRef::File{Side::B, "x"}}));
  const char* unknown = R"({"type":"file","zz":1,"aa":2})";
  EXPECT_EQ(testing::text_error<SourceRef>(unknown),
            "unknown field `zz`, expected `side` or `file` at line 1 column 29");
  // The parsed value has its keys sorted, so `aa` is met before `zz` and is the one named.
  EXPECT_EQ(testing::value_error<SourceRef>(unknown),
            "unknown field `aa`, expected `side` or `file`");
  // The tag is read at once, before the members after it.
  EXPECT_EQ(testing::text_error<SourceRef>(R"({"type":"nope","side":[})"),
            "unknown variant `nope`, " + kVariants + " at line 1 column 14");
}

}  // namespace
}  // namespace kavrin_model::contract
