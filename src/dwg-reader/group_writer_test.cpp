/*
 * Tests the path from a hand-built drawing model to the answer text: a model::Document is written
 * as JSON by the writing side, read back through kavrin_io_dwg::Answer, and the DXF groups, counts
 * and notes that come out are compared with literals. Most tests go through answer_of() and pick
 * one record out of the flat group list with record(), so they check what a reader of the answer
 * gets and not the raw bytes. The number format, the name order and the layout-space check are
 * called directly. The last two tests cover drawings with a NaN or an infinity, where the answer
 * is an error without groups and only some of the warnings remain.
 */
#include "kavrin_dwg/group_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "documents.hpp"
#include "kavrin_io_dwg/answer.hpp"

namespace kavrin_dwg {
namespace {

using kavrin_io_dwg::Groups;
using model::Entity;
using testing::document;
using testing::entity;

// Uses EXPECT and not ASSERT because ASSERT can only return from a void function. On a parse
// failure the test is marked failed with the text shown, and an empty Answer comes back, so
// value() is never taken from a failed result. An error answer is still well-formed and parses
// here like any other.
kavrin_io_dwg::Answer parsed(const std::string& text) {
  auto answer = kavrin_io_dwg::Answer::from_json(text);
  EXPECT_TRUE(answer.ok()) << text;
  return answer.ok() ? std::move(answer).value() : kavrin_io_dwg::Answer{};
}

// Each document goes out under the same AC1015 file bytes, whatever its own version field says;
// only the model differs between tests.
kavrin_io_dwg::Answer answer_of(model::Document d) {
  return parsed(testing::answer_for("AC1015 and then some bytes", std::move(d)));
}

// The groups of the `index`th record of type `type`, up to the next record.
Groups record(const Groups& groups, std::string_view type, int index = 0) {
  // The index is this function's own copy and counts down on matches alone: the short-circuit
  // leaves index-- unevaluated for other codes and other types, so it must stay the last
  // condition. With index 1 and two LINE records, the first match sees 1 > 0 and is skipped, the
  // second sees 0 > 0 and is taken.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i].second != type || index-- > 0) continue;
    Groups out = {groups[i]};
    // A group with code 0 starts the next record, so the VERTEX records after a POLYLINE or the
    // ATTRIB records after an INSERT are not part of the result; they have to be asked for by
    // their own type.
    for (++i; i < groups.size() && groups[i].first != 0; ++i) out.push_back(groups[i]);
    return out;
  }
  // An empty result means there is no such record, which the tests for left-out entities rely on.
  // Callers that use at(1) on it get an exception instead of a read past the end.
  return {};
}

// The switch between positional and scientific form depends on the count of digits before the
// point, against the larger of 15 and the count of significant digits. 1e14 has 15 and stays
// positional, 1e15 has 16 and one significant digit and turns scientific, while 1234567890123456
// has 16 of both and stays positional. For small values 0.0001 is the last power of ten written
// out; 1e-5 becomes 1E-05 with its exponent padded to two digits.
TEST(AppendReal, LaysOutTheShortestDigits) {
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {1e-5, "1E-05"},         {0.0001, "0.0001"}, {1e15, "1E+15"},
      {1e14, "100000000000000"}, {0.1, "0.1"},     {2.5, "2.5"},
      {12.5, "12.5"},          {100, "100"},       {1.2345678901234567e19, "1.2345678901234567E+19"},
      {-0.0, "-0"},            {0, "0"},           {-1.5, "-1.5"},
      {1e100, "1E+100"},       {5e-324, "5E-324"},
      {0.00012345678901234567, "0.00012345678901234567"},
      {12345678901234568.0, "12345678901234568"},  // 17 digits: positional up to e = 17
      {123456789012345678.0, "1.2345678901234568E+17"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      // Short decimals and their neighbours.
      {9024.195, "9024.195"},  {0.1 + 0.2, "0.30000000000000004"},
      {850.7700000000001, "850.7700000000001"}, {0x1p49 / 1e9, "562949.953421312"},
      {0x1p52, "4503599627370496"}, {0.000123456789, "0.000123456789"}, {1e-9, "1E-09"},
      // Fifteen to seventeen digits.
      {0.25 * 57.29577951308232, "14.32394487827058"}, {1.0 / 3, "0.3333333333333333"},
      {123456.7890123456, "123456.7890123456"}, {1e15 - 0.125, "999999999999999.9"},
      {0x1p-17 * (1 + 0x1p-52), "7.629394531250002E-06"},
      // Digits on either side of eight and sixteen, which are made a word at a time.
      {12345678, "12345678"}, {123456789, "123456789"}, {100000000, "100000000"},
      {1234567.8, "1234567.8"}, {0.0012345678, "0.0012345678"}, {1.5e15, "1.5E+15"},
      {1234567890123456.0, "1234567890123456"}, {123456789012345.6, "123456789012345.6"},
      {0.001, "0.001"}, {10000000.5, "10000000.5"}, {9.999999999999998, "9.999999999999998"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The function appends, so each case needs a fresh string.
    append_real(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
    // Reading the text back must give the same double. This comparison cannot tell -0.0 from 0,
    // since they are equal as numbers; the sign of zero is held by the text comparison above.
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.value) << out;
  }
}

TEST(GroupWriter, WritesAnEmptyDocumentAsItsFrameAlone) {
  // Built directly and not with document(), which already brings a layer that would show up in the
  // LAYER table.
  model::Document d;
  d.version = "AC1015";
  d.insertion_units = 6;
  const auto answer = answer_of(d);
  const Groups expected = {
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"},
      {70, "6"},      {0, "ENDSEC"}, {0, "SECTION"},  {2, "TABLES"}, {0, "TABLE"},
      {2, "LAYER"},   {0, "ENDTAB"}, {0, "ENDSEC"},   {0, "SECTION"}, {2, "BLOCKS"},
      {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}};
  // The groups are optional in the answer, and an answer without them compares unequal here. The
  // sections and the layer table are written even when they hold nothing.
  EXPECT_EQ(answer.groups, expected);
  EXPECT_EQ(answer.entities, 0u);
  EXPECT_TRUE(answer.kinds.empty());
}

// Texts short and long, plain and escaped, each written whole: a text larger than a chunk makes
// a chunk of its own, and the chunks joined read back as the texts written.
TEST(GroupWriter, WritesTextsOfEveryLengthWhole) {
  // The second field is the text after JSON decoding, so quotes and backslashes must come back
  // unchanged however they were escaped. Line breaks in a layer name become spaces, and a carriage
  // return with its line feed counts as one break: "a\r\nb\nc" gives "a b c" with single spaces.
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"", ""},
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(257, 'b'), std::string(257, 'b')},
      {std::string(3 * GroupWriter::kChunk, 'c'), std::string(3 * GroupWriter::kChunk, 'c')},
      {"say \"x\" \\ y", "say \"x\" \\ y"},
      {"Gro\xC3\x9F", "Gro\xC3\x9F"},
      {"a\r\nb\nc", "a b c"},
      {std::string(300, 'd') + "\n\x7F", std::string(300, 'd') + " \x7F"},
  };
  model::Document d = document({});
  for (const auto& c : cases) d.layers.push_back({c.name, 0, true});
  testing::FakeLibrary library(d);
  // This is the writing side's Answer, with its head, chunks and tail, not the parsed one.
  // describe() is called directly because the chunk sizes are lost once the parts are joined.
  const Answer answer = describe("AC1015", library);
  // The longest name alone takes 3 * kChunk bytes, so a limit of four leaves less than one chunk
  // for its quotes, its code and whatever else shares the chunk. Room reserved for escapes that
  // were not needed must therefore not remain in the finished string.
  for (const std::string& chunk : answer.groups) EXPECT_LE(chunk.size(), 4 * GroupWriter::kChunk);
  const auto read = parsed(answer.joined());
  ASSERT_TRUE(read.groups.has_value());
  // Record 0 is the layer that document() brings, so case i is LAYER record i + 1. Its second
  // group, at(1), is the name, after the record's type.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(record(*read.groups, "LAYER", static_cast<int>(i) + 1).at(1).second,
              cases[i].written) << i;
}

TEST(GroupWriter, CountsEntityRecordsInBlocksAndEntities) {
  model::BlockRecord block{"B", 0, {}, "", {testing::line(9)}};
  // The arguments of document() are the model space entities, the paper space entities and the
  // block records. The LINE inside the block counts with the other two, which gives three lines
  // and one circle, four in all.
  const auto answer =
      answer_of(document({testing::line(1), testing::line(2), testing::circle(3)}, {}, {block}));
  EXPECT_EQ(answer.entities, 4u);
  EXPECT_EQ(answer.kinds, (std::map<std::string, std::uint64_t>{{"CIRCLE", 1}, {"LINE", 3}}));
  EXPECT_NE(answer.status, "error");
  // The definition's own LINE starts a new record and is not part of this one. With an empty
  // xref_path there is no group 1, unlike the external reference block tested further down.
  EXPECT_EQ(record(*answer.groups, "BLOCK"),
            (Groups{{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}));
}

// Handles carry no leading zeros, yet zero still gives one digit; the largest fills all sixteen.
TEST(GroupWriter, WritesHandlesAsUpperCaseHexadecimal) {
  const struct {
    std::uint64_t handle;
    std::string_view text;
  } cases[] = {{0, "0"}, {0xA, "A"}, {0x10, "10"}, {0xFF, "FF"}, {0x1F0, "1F0"},
               {0x123456789ABCDEF0, "123456789ABCDEF0"}, {~std::uint64_t{0}, "FFFFFFFFFFFFFFFF"}};
  std::vector<Entity> lines;
  for (const auto& c : cases) lines.push_back(testing::line(c.handle));
  const auto answer = answer_of(document(lines));
  // The LINE records keep the order of the entities, so record i belongs to case i. The handle is
  // group 5, directly after the type.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(record(*answer.groups, "LINE", static_cast<int>(i)).at(1),
              (std::pair<std::int32_t, std::string>{5, std::string(cases[i].text)}));
}

TEST(GroupWriter, OrdersKindsByUtf16CodeUnits) {
  // U+FF21 (fullwidth A) sorts after U+10400 in UTF-16, before it in UTF-8.
  Utf16Less less;
  // U+10400 is the surrogate pair D801 DC00 in UTF-16, and D801 is below FF21. As UTF-8 its first
  // byte is F0 against EF, so a plain byte comparison would give the opposite order.
  EXPECT_TRUE(less("\U00010400", "\uFF21"));
  EXPECT_FALSE(less("\uFF21", "\U00010400"));
  EXPECT_TRUE(less("A", "AB"));
  EXPECT_TRUE(less("ARC", "LINE"));
  EXPECT_TRUE(less("\u00E9", "\uFF21"));
  // Equal names must not be less than each other: kinds() uses this comparison as the order of a
  // std::map, which requires a strict ordering.
  EXPECT_FALSE(less("LINE", "LINE"));
}

// Takes the entity by value and returns the changed copy, so that a table row can adjust a field
// within its initializer.
Entity with(Entity e, auto&& change) {
  change(e);
  return e;
}

TEST(GroupWriter, WritesEachRowOfTheEntityTable) {
  // Rotations and arc angles are held in radians and written in degrees, so pi / 2 becomes 90 and
  // pi becomes 180. The ellipse's parameters stay in radians: 2 * pi is written as
  // 6.283185307179586.
  const double pi = std::numbers::pi;
  model::Attribute attribute{0x31, "L", false, {5, 6, 0}, 2, "value", 0};
  model::Insert insert;
  insert.block = "B";
  insert.attributes = {attribute, attribute};
  // The flags are 0 here and in both vertices, so the 8 in the POLYLINE's group 70 and the 32 in
  // the VERTEX's come from three_d alone.
  model::Polyline polyline3d{true, 0, 0, model::kUp, {{0x21, {1, 2, 3}, 0, 0}, {0x22, {4, 5, 6}, 0, 0}}};
  // Codes, order and texts must all match, so a row also proves which groups are absent: no 210 to
  // 230 for a normal that equals up (negative zeros included), no 6 for BYLAYER, 67 only for an
  // entity in paper space. In the 2D polyline, flag 32 adds the closed bit, 32 + 1 = 33.
  const struct {
    const char* what;
    model::Document document;
    std::string_view type;  // the record compared, its first occurrence
    Groups groups;
  } rows[] = {
      {"circle, normal up", document({testing::circle(1)}), "CIRCLE",
       {{0, "CIRCLE"}, {5, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}}},
      {"circle, normal down",
       document({entity(1, model::Circle{{0, 0, 0}, 1, {0, 0, -1}}, "CIRCLE")}), "CIRCLE",
       {{0, "CIRCLE"}, {5, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"},
        {210, "0"}, {220, "0"}, {230, "-1"}}},
      {"circle, normal up with negative zeros",
       document({entity(1, model::Circle{{0, 0, 0}, 1, {-0.0, -0.0, 1}}, "CIRCLE")}), "CIRCLE",
       {{0, "CIRCLE"}, {5, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}}},
      {"paper space", document({}, {testing::line(0x2A)}), "LINE",
       {{0, "LINE"}, {5, "2A"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
        {11, "1"}, {21, "0"}, {31, "0"}}},
      {"line type BYLAYER",
       document({with(testing::line(1), [](Entity& e) { e.line_type = "BYLAYER"; })}), "LINE",
       {{0, "LINE"}, {5, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"},
        {21, "0"}, {31, "0"}}},
      {"line type DASHED",
       document({with(testing::line(1), [](Entity& e) { e.line_type = "DASHED"; })}), "LINE",
       {{0, "LINE"}, {5, "1"}, {8, "0"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {30, "0"},
        {11, "1"}, {21, "0"}, {31, "0"}}},
      {"arc of a quarter turn, invisible, on no layer",
       document({with(entity(7, model::Arc{{1, 2, 3}, 4, 0, pi / 2}, "ARC"), [](Entity& e) {
         // An entity without a layer is written on layer "0", so group 8 is present all the same;
         // the invisible flag adds group 60.
         e.layer.reset();
         e.invisible = true;
       })}),
       "ARC",
       {{0, "ARC"}, {5, "7"}, {8, "0"}, {60, "1"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4"},
        {50, "0"}, {51, "90"}}},
      {"text with a line break, rotated",
       document({entity(3, model::Text{{0, 0, 0}, 2.5, "a\r\nb\rc\nd", pi}, "TEXT")}), "TEXT",
       {{0, "TEXT"}, {5, "3"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2.5"},
        {1, "a\\Pb\\Pc\\Pd"}, {50, "180"}}},
      {"attribute of a reference with a line type, in paper space",
       document({}, {with(entity(0x30, insert, "INSERT"), [](Entity& e) { e.line_type = "DASHED"; })}),
       "ATTRIB",
       {{0, "ATTRIB"}, {5, "31"}, {8, "L"}, {10, "5"}, {20, "6"}, {30, "0"}, {40, "2"},
        {1, "value"}, {50, "0"}}},
      {"stray attribute", document({entity(4, model::Text{{1, 1, 0}, 1, "v", 0}, "ATTRIB")}),
       "ATTRIB",
       {{0, "ATTRIB"}, {5, "4"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {40, "1"},
        {1, "v"}, {50, "0"}}},
      {"table as a block reference", document({entity(5, insert, "ACAD_TABLE")}), "ACAD_TABLE",
       {{0, "ACAD_TABLE"}, {5, "5"}, {8, "0"}}},
      {"arc dimension as an arc", document({entity(5, model::Arc{}, "ARC_DIMENSION")}),
       "ARC_DIMENSION", {{0, "ARC_DIMENSION"}, {5, "5"}, {8, "0"}}},
      {"3D polyline", document({entity(0x20, polyline3d, "POLYLINE")}), "POLYLINE",
       {{0, "POLYLINE"}, {5, "20"}, {8, "0"}, {66, "1"}, {70, "8"}, {10, "0"}, {20, "0"},
        {30, "0"}}},
      {"its second vertex", document({entity(0x20, polyline3d, "POLYLINE")}), "VERTEX",
       {{0, "VERTEX"}, {5, "21"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {42, "0"},
        {70, "32"}}},
      {"2D polyline, curve-fit flag 32 closes",
       document({entity(0x20, model::Polyline{false, 32, 1.5, model::kUp, {}}, "POLYLINE")}),
       "POLYLINE",
       {{0, "POLYLINE"}, {5, "20"}, {8, "0"}, {66, "1"}, {70, "33"}, {10, "0"}, {20, "0"},
        {30, "1.5"}}},
      {"block reference with two attributes", document({entity(0x30, insert, "INSERT")}),
       "INSERT",
       {{0, "INSERT"}, {5, "30"}, {8, "0"}, {2, "B"}, {66, "1"}, {10, "0"}, {20, "0"},
        {30, "0"}, {41, "1"}, {42, "1"}, {43, "1"}, {50, "0"}, {70, "1"}, {71, "1"},
        {44, "0"}, {45, "0"}}},
      {"its attribute", document({entity(0x30, insert, "INSERT")}), "ATTRIB",
       {{0, "ATTRIB"}, {5, "31"}, {8, "L"}, {10, "5"}, {20, "6"}, {30, "0"}, {40, "2"},
        {1, "value"}, {50, "0"}}},
      {"closed lightweight polyline",
       document({entity(8, model::LwPolyline{1, 0, {{0, 0, 0.5}, {1, 0, 0}}}, "LWPOLYLINE")}),
       "LWPOLYLINE",
       {{0, "LWPOLYLINE"}, {5, "8"}, {8, "0"}, {90, "2"}, {70, "1"}, {38, "0"}, {10, "0"},
        {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"}, {42, "0"}}},
      {"polyface mesh",
       document({entity(9, model::Other{model::Other::Mesh::Polyface, ""}, "POLYLINE")}),
       "POLYLINE", {{0, "POLYLINE"}, {5, "9"}, {8, "0"}, {70, "64"}}},
      {"polygon mesh",
       document({entity(9, model::Other{model::Other::Mesh::PolygonMesh, ""}, "POLYLINE")}),
       "POLYLINE", {{0, "POLYLINE"}, {5, "9"}, {8, "0"}, {70, "16"}}},
      {"unknown class named endsec", document({entity(6, model::Unknown{"endsec"}, "")}),
       "UNKNOWN", {{0, "UNKNOWN"}, {5, "6"}, {8, "0"}}},
      {"unknown class named wipeout", document({entity(6, model::Unknown{"wipeout"}, "")}),
       "WIPEOUT", {{0, "WIPEOUT"}, {5, "6"}, {8, "0"}}},
      {"unknown class without a name", document({entity(6, model::Unknown{""}, "")}),
       "UNKNOWN", {{0, "UNKNOWN"}, {5, "6"}, {8, "0"}}},
      {"other entity named by its kind", document({entity(6, model::Other{{}, "region"}, "")}),
       "REGION", {{0, "REGION"}, {5, "6"}, {8, "0"}}},
      {"layer off, name with a line feed",
       [] {
         // The assignment to layers replaces the one document() brings, which makes this the first
         // LAYER record. A layer that is off shows as a negative colour, -7. The line feed in its
         // name becomes a space, whereas in TEXT and MTEXT values a break becomes \P.
         auto d = document({});
         d.layers = {{"a\nb", 4, false}};
         return d;
       }(),
       "LAYER", {{0, "LAYER"}, {2, "a b"}, {70, "4"}, {62, "-7"}}},
      {"ellipse",
       document({entity(2, model::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * pi}, "ELLIPSE")}),
       "ELLIPSE",
       {{0, "ELLIPSE"}, {5, "2"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "2"},
        {21, "0"}, {31, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}}},
      {"mtext turned by its direction",
       document({entity(2, model::MText{{0, 0, 0}, 1, "x\ny", {0, 1, 0}}, "MTEXT")}), "MTEXT",
       {{0, "MTEXT"}, {5, "2"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"},
        {1, "x\\Py"}, {50, "90"}}},
      {"spline",
       document({entity(2, model::Spline{8, 1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}}, {}, {}},
                        "SPLINE")}),
       "SPLINE",
       {{0, "SPLINE"}, {5, "2"}, {8, "0"}, {70, "8"}, {71, "1"}, {72, "4"}, {73, "2"},
        {74, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
        {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}}},
      {"point has no extrusion",
       document({entity(2, model::PointShape{{1, 2, 3}}, "POINT")}), "POINT",
       {{0, "POINT"}, {5, "2"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}}},
      {"dimension with its text", document({entity(2, model::Dimension{"12"}, "DIMENSION")}),
       "DIMENSION", {{0, "DIMENSION"}, {5, "2"}, {8, "0"}, {1, "12"}}},
      {"external reference block",
       document({}, {}, {{"X", 4, {1, 2, 0}, "c:\\x.dwg", {}}}), "BLOCK",
       {{0, "BLOCK"}, {2, "X"}, {70, "4"}, {10, "1"}, {20, "2"}, {30, "0"}, {1, "c:\\x.dwg"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto answer = answer_of(row.document);
    // Fatal, because an answer that is not ok may have no groups to dereference below. It ends the
    // whole test, so the rows after the failing one are not run; the trace names the row.
    ASSERT_EQ(answer.status, "ok");
    EXPECT_EQ(record(*answer.groups, row.type), row.groups);
  }
}

TEST(GroupWriter, ClassifiesBlockRecordsAsLayoutSpaces) {
  const struct {
    std::string_view name;
    bool layout;
  } cases[] = {{"*Model_Space", true}, {"*PAPER_SPACE7", true}, {"*Paper_Space0", true},
               {"*Model", false},      {"*D3", false},          {"Model_Space", false}};
  // The match ignores case and allows a suffix such as the 7 in *PAPER_SPACE7, but needs the
  // leading asterisk and the full word: *Model and Model_Space both fail.
  for (const auto& c : cases)
    EXPECT_EQ(GroupWriter::IsLayoutSpace({std::string(c.name)}), c.layout) << c.name;
}

TEST(GroupWriter, CountsAPolylineAndAReferenceOnceEach) {
  model::Insert insert;
  // Two attributes here and two vertices below are written as records of their own but belong to
  // their owners, so neither adds to the counts.
  insert.attributes = {{}, {}};
  const auto answer = answer_of(document(
      {entity(1, insert, "INSERT"),
       entity(2, model::Polyline{true, 0, 0, model::kUp, {{}, {}}}, "POLYLINE")}));
  EXPECT_EQ(answer.kinds, (std::map<std::string, std::uint64_t>{{"INSERT", 1}, {"POLYLINE", 1}}));
  EXPECT_EQ(answer.entities, 2u);
}

TEST(GroupWriter, LeavesOutStrayVerticesAndCountsNoStrayAttribute) {
  // A VERTEX or SEQEND in the entity list has no polyline around it and is dropped with a warning.
  // An ATTRIB in the same position is written, but neither counted nor warned about, so only the
  // LINE appears in kinds.
  const auto answer = answer_of(
      document({entity(1, model::Other{}, "VERTEX"), entity(2, model::Other{}, "SEQEND"),
                entity(3, model::Text{}, "ATTRIB"), testing::line(4)}));
  ASSERT_EQ(answer.status, "ok");
  EXPECT_TRUE(record(*answer.groups, "VERTEX").empty());
  EXPECT_TRUE(record(*answer.groups, "SEQEND").empty());
  EXPECT_FALSE(record(*answer.groups, "ATTRIB").empty());
  EXPECT_EQ(answer.kinds, (std::map<std::string, std::uint64_t>{{"LINE", 1}}));
  // One note for each of the two dropped entities; fatal because the notes are indexed next.
  ASSERT_EQ(answer.notes.size(), 2u);
  EXPECT_EQ(answer.notes[0].message, "a VERTEX outside a polyline was left out");
  EXPECT_EQ(answer.notes[0].type, "Warning");
}

TEST(GroupWriter, RefusesEveryNumberThatIsNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each case puts the bad value in a different kind of field: a coordinate, a radius, a knot, a
  // bulge, a normal, and a text direction inside a block definition. The direction is never
  // written itself, only the angle made from it, so the NaN has to survive that calculation to be
  // noticed.
  const model::Document cases[] = {
      document({entity(1, model::Line{{nan, 0, 0}, {}}, "LINE")}),
      document({testing::circle(1, inf)}),
      document({entity(1, model::Spline{0, 1, {0, nan}}, "SPLINE")}),
      document({entity(1, model::LwPolyline{0, 0, {{0, 0, nan}}}, "LWPOLYLINE")}),
      document({entity(1, model::Circle{{}, 1, {0, nan, 1}}, "CIRCLE")}),
      document({}, {}, {{"B", 0, {}, "", {entity(1, model::MText{{}, 1, "", {nan, 0, 0}})}}}),
  };
  for (const auto& d : cases) {
    // The raw text is kept beside the parsed answer for the searches below, which look for the
    // message as written and make sure that the word "groups" occurs nowhere.
    const std::string text = testing::answer_for("AC1015", d);
    const auto answer = parsed(text);
    EXPECT_EQ(answer.status, "error");
    EXPECT_EQ(answer.error, "damaged");
    EXPECT_NE(text.find("\"message\":\"a number in the file is not finite\""), std::string::npos);
    EXPECT_EQ(text.find("groups"), std::string::npos);
  }
}

// The writer's warnings follow the reading's in the order of the answer (block definitions
// first), and end with the first entity that holds, or follows, a real that is not finite.
TEST(GroupWriter, RaisesTheWarningsOfTheEntitiesWrittenUpToANumberNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto vertex = [](std::uint64_t h) { return entity(h, model::Other{}, "VERTEX"); };
  const auto seqend = [](std::uint64_t h) { return entity(h, model::Other{}, "SEQEND"); };
  const auto bad = [&](std::uint64_t h) { return entity(h, model::Line{{nan, 0, 0}, {}}, "LINE"); };
  // This definition has a bad base point but no entity of its own, so the entity at which the
  // warnings end is the next one in the order of the answer, wherever it stands.
  const model::BlockRecord bad_base{"A", 0, {nan, 0, 0}, "", {}};
  const std::string vertex_note = "a VERTEX outside a polyline was left out";
  const std::string seqend_note = "a SEQEND outside a polyline was left out";
  // In the last case the answer's order is A's base point, then seqend(2) and vertex(3) in B, then
  // vertex(1) in the layout. The first entity after the NaN is seqend(2): its warning is kept and
  // the two after it are dropped. Without B, as in the case before, the layout's first entity
  // takes that role.
  const struct {
    const char* what;
    model::Document d;
    std::vector<std::string> notes;
  } cases[] = {
      {"none not finite", document({vertex(1)}, {}, {{"B", 0, {}, "", {seqend(2)}}}),
       {seqend_note, vertex_note}},
      {"up to the entity", document({vertex(1), bad(2), seqend(3)}), {vertex_note}},
      {"a definition before the layouts",
       document({vertex(1)}, {}, {{"B", 0, {}, "", {seqend(2), bad(3)}}}), {seqend_note}},
      {"a base point, then the layouts' first",
       document({vertex(1), seqend(2)}, {}, {bad_base}), {vertex_note}},
      {"a base point, then the next definition's first",
       document({vertex(1)}, {}, {bad_base, {"B", 0, {}, "", {seqend(2), vertex(3)}}}),
       {seqend_note}},
  };
  for (const auto& c : cases) {
    const auto answer = parsed(testing::answer_for("AC1015", c.d));
    EXPECT_EQ(answer.remarks, c.notes.size()) << c.what;
    // Fatal, so that the loop below never indexes past the notes that came back.
    ASSERT_EQ(answer.notes.size(), c.notes.size()) << c.what;
    for (std::size_t i = 0; i < c.notes.size(); ++i)
      EXPECT_EQ(answer.notes[i].message, c.notes[i]) << c.what << " " << i;
  }
}

}  // namespace
}  // namespace kavrin_dwg
