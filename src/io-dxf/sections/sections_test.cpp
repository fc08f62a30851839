// Section framing, the header, the layer table and the block definitions.
#include <gtest/gtest.h>

#include <optional>

#include "../test_support.hpp"

namespace kavrin_io_dxf {
namespace {

using Kind = ReadErrorKind;
using test::Groups;
namespace units = kavrin_geom::units;

// The groups stand for a whole file, and the expected line is counted in groups from 1, not in the
// two lines that a group takes up in a text file.
struct Case {
  std::string_view name;
  Groups groups;
  std::optional<ReadError> error;  // none: the groups read
};

// The outcome is asserted before error() is compared, so a case that reads when it should fail
// ends the function and the cases after it do not run. The name in each message tells which case
// failed.
void expect_outcomes(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const auto drawing = read_groups(c.groups);
    if (c.error) {
      ASSERT_FALSE(drawing.ok()) << c.name;
      EXPECT_EQ(drawing.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(drawing.ok()) << c.name << ": line " << drawing.error().line;
    }
  }
}

Groups section(std::string_view name, const Groups& content) {
  Groups out{{0, "SECTION"}, {2, std::string(name)}};
  out.insert(out.end(), content.begin(), content.end());
  out.push_back({0, "ENDSEC"});
  return out;
}

Groups joined(std::initializer_list<Groups> parts) {
  Groups out;
  for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Groups eof{{0, "EOF"}};

TEST(Sections, Framing) {
  const Case cases[] = {
      {"end group only", eof, {}},
      {"empty header", joined({section("HEADER", {}), eof}), {}},
      {"unknown section", joined({section("OBJECTS", {{0, "DICTIONARY"}}), eof}), {}},
      {"no ENDSEC", {{0, "SECTION"}, {2, "HEADER"}, {0, "EOF"}}, ReadError{1, Kind::BadStructure}},
      {"section inside a section",
       {{0, "SECTION"}, {2, "HEADER"}, {0, "SECTION"}, {0, "ENDSEC"}, {0, "EOF"}},
       ReadError{1, Kind::BadStructure}},
      {"stray group between sections",
       joined({section("HEADER", {}), {{5, "1A"}}, section("TABLES", {}), eof}),
       ReadError{4, Kind::BadStructure}},
      {"section without name",
       {{0, "SECTION"}, {5, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}},
       ReadError{1, Kind::BadStructure}},
      {"entities not starting with a record", joined({section("ENTITIES", {{5, "1"}}), eof}),
       ReadError{3, Kind::BadStructure}},
      {"empty list", {}, ReadError{0, Kind::Truncated}},
      {"end group with a space", {{0, "EOF "}}, ReadError{1, Kind::Truncated}},
  };
  expect_outcomes(cases);
}

// The same "EOF " with a space is refused by read_groups, which compares the value exactly as
// given.
TEST(Sections, EndGroupIsTrimmedInTextFiles) { EXPECT_TRUE(read("0\nEOF \n").ok()); }

// A lone end group returns the drawing before any section is interpreted, so these are the values
// of a drawing about which the file states nothing.
TEST(Sections, EmptyDrawing) {
  const auto drawing = read_groups(eof);
  ASSERT_TRUE(drawing.ok());
  EXPECT_TRUE(drawing->entities.empty());
  EXPECT_TRUE(drawing->layers.empty());
  EXPECT_FALSE(drawing->version.has_value());
  EXPECT_EQ(drawing->units, kavrin_geom::Units{units::Unstated{}});
}

// The second header section says 6, metres, in every case. It must have no effect, because framing
// keeps the first section of each name; if it were read, all the expected units would be wrong.
TEST(Sections, HeaderUnitsAndRelease) {
  const std::pair<std::string_view, kavrin_geom::Units> cases[] = {
      {"4", units::Stated{kavrin_geom::DrawingUnit::Mm}},
      {"1", units::Stated{kavrin_geom::DrawingUnit::Inch}},
      {"2", units::Stated{kavrin_geom::DrawingUnit::Ft}},
      {"0", units::Unstated{}},
      {"3", units::Unsupported{3}},
      {"-1", units::Unsupported{-1}},
  };
  for (const auto& [value, expected] : cases) {
    const auto drawing = read_groups(joined(
        {section("HEADER",
                 {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, std::string(value)}}),
         section("HEADER", {{9, "$INSUNITS"}, {70, "6"}}), eof}));
    ASSERT_TRUE(drawing.ok()) << value;
    EXPECT_EQ(drawing->units, expected) << value;
    EXPECT_EQ(drawing->version, "AC1015");
  }
  const auto fraction =
      read_groups(joined({section("HEADER", {{9, "$INSUNITS"}, {70, "4.0"}}), eof}));
  EXPECT_EQ(fraction.error(), (ReadError{5, Kind::BadNumber}));
}

// Flags and colour are passed as text so that a case can give a value that is not a number. The
// record takes four groups, which the expected lines in the fault cases count on.
Groups layer(std::string_view name, std::string_view flags, std::string_view colour) {
  return {
      {0, "LAYER"}, {2, std::string(name)}, {70, std::string(flags)}, {62, std::string(colour)}};
}

// IGNORED stands in a table of another name and SECOND in a second TABLES section, so neither is
// listed. ODD has the frozen bit set in its flags (5 is 4 + 1), so its colour "red" is not read
// and cannot fail.
TEST(Sections, LayerTable) {
  const auto drawing = read_groups(joined(
      {section("TABLES", joined({{{0, "TABLE"}, {2, "LTYPE"}},
                                 layer("IGNORED", "0", "7"),
                                 {{0, "ENDTAB"}},
                                 {{0, "TABLE"}, {2, "LAYER"}},
                                 layer("FROZEN", "1", "7"),
                                 layer("OFF", "0", "-7"),
                                 layer("SHOWN", "0", "7"),
                                 layer("ODD", "5", "red"),
                                 {{0, "ENDTAB"}}})),
       section("TABLES",
               joined({{{0, "TABLE"}, {2, "LAYER"}}, layer("SECOND", "0", "7"), {{0, "ENDTAB"}}})),
       eof}));
  ASSERT_TRUE(drawing.ok());
  // Both lists keep the order of the file, and a hidden layer appears in both.
  EXPECT_EQ(drawing->layers, (std::vector<std::string>{"FROZEN", "OFF", "SHOWN", "ODD"}));
  EXPECT_EQ(drawing->hidden_layers, (std::vector<std::string>{"FROZEN", "OFF", "ODD"}));
}

TEST(Sections, LayerTableFaults) {
  const Case cases[] = {
      {"colour not a number",
       joined({section(
                   "TABLES",
                   joined({{{0, "TABLE"}, {2, "LAYER"}}, layer("L", "2", "red"), {{0, "ENDTAB"}}})),
               eof}),
       ReadError{9, Kind::BadNumber}},
      {"ENDTAB without TABLE", joined({section("TABLES", {{0, "ENDTAB"}}), eof}),
       ReadError{3, Kind::BadStructure}},
      {"TABLE without name", joined({section("TABLES", {{0, "TABLE"}, {0, "ENDTAB"}}), eof}),
       ReadError{4, Kind::BadStructure}},
      {"table never closed",
       joined(
           {section("TABLES", joined({{{0, "TABLE"}, {2, "LAYER"}}, layer("L", "0", "7")})), eof}),
       ReadError{8, Kind::BadStructure}},
      {"layer without name",
       joined({section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {0, "ENDTAB"}}), eof}),
       ReadError{5, Kind::MissingGroup}},
  };
  expect_outcomes(cases);
}

TEST(Sections, BlockFaults) {
  const Case cases[] = {
      {"block without name", joined({section("BLOCKS", {{0, "BLOCK"}, {0, "ENDBLK"}}), eof}),
       ReadError{3, Kind::MissingGroup}},
      {"infinite base point",
       joined({section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, "1e400"}, {0, "ENDBLK"}}), eof}),
       ReadError{6, Kind::BadNumber}},
      {"block never closed", joined({section("BLOCKS", {{0, "BLOCK"}, {2, "B"}}), eof}),
       ReadError{3, Kind::BadStructure}},
      {"record between blocks",
       joined({section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {0, "ENDBLK"}, {0, "LINE"}}), eof}),
       ReadError{6, Kind::BadStructure}},
  };
  expect_outcomes(cases);
}

TEST(Sections, BlocksAndExternalReferences) {
  const Groups point{{0, "POINT"}, {10, "1"}, {20, "2"}};
  const auto with_flags = [&](std::string_view name, std::string_view flags) {
    return joined(
        {{{0, "BLOCK"}, {2, std::string(name)}, {70, std::string(flags)}}, point, {{0, "ENDBLK"}}});
  };
  // Flags 4 and 36 (32 + 4) both mark an external reference, and flags 2 do not. All the inserts
  // are at the origin, so a point keeps the coordinates it has in its block.
  const Groups inserts = joined({{{0, "INSERT"}, {2, "X4"}, {10, "0"}, {20, "0"}},
                                 {{0, "INSERT"}, {2, "X36"}, {10, "0"}, {20, "0"}},
                                 {{0, "INSERT"}, {2, "PLAIN"}, {10, "0"}, {20, "0"}},
                                 {{0, "INSERT"}, {2, "TWICE"}, {10, "0"}, {20, "0"}}});
  const auto drawing = test::read_entities(
      inserts, joined({with_flags("X4", "4"), with_flags("X36", "36"), with_flags("PLAIN", "2"),
                       with_flags("TWICE", "0"),
                       test::block("TWICE", {{0, "POINT"}, {10, "5"}, {20, "6"}})}));
  ASSERT_TRUE(drawing.ok());
  using kavrin_geom::problem::ExternalReference;
  EXPECT_EQ(drawing->problems,
            (std::vector<kavrin_geom::Problem>{ExternalReference{"X4"}, ExternalReference{"X36"}}));
  // Four inserts give two entities: the external references yield a problem each instead of their
  // point. The second entity comes from TWICE, and 5, 6 instead of 1, 2 shows that the later
  // definition replaced the earlier.
  ASSERT_EQ(drawing->entities.size(), 2u);
  EXPECT_EQ(std::get<kavrin_geom::shape::Point>(drawing->entities[1].shape()).at,
            (kavrin_geom::Point{5, 6}));
}

// The entities know the blocks whether the block section stands before or after them, and a
// block fault comes before a fault of the entities in either order.
TEST(Sections, BlocksBeforeOrAfterTheEntities) {
  const Groups blocks =
      section("BLOCKS", test::block("B", {{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {40, "3"}}));
  const Groups entities = section("ENTITIES", {{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "5"},
                                               {0, "POINT"}, {10, "7"}, {20, "8"}});
  // With the blocks last, the entities are first read without them, then the reader is replaced
  // and the section is walked again. Two entities and no problems show that nothing of the first
  // reading is left.
  for (const Groups& groups : {joined({blocks, entities, eof}), joined({entities, blocks, eof})}) {
    const auto drawing = read_groups(groups);
    ASSERT_TRUE(drawing.ok());
    EXPECT_TRUE(drawing->problems.empty());
    ASSERT_EQ(drawing->entities.size(), 2u);
    // The centre 1, 2 moved by the insertion point 5, 5 gives 6, 7; the radius stays 3.
    EXPECT_EQ(drawing->entities[0].shape(), (kavrin_geom::Shape{kavrin_geom::shape::Circle{{6, 7}, 3}}));
    EXPECT_EQ(drawing->block_path(drawing->entities[0]), std::vector<std::string_view>{"B"});
    EXPECT_EQ(drawing->entities[1].shape(), (kavrin_geom::Shape{kavrin_geom::shape::Point{{7, 8}}}));
  }
  const Groups nameless = section("BLOCKS", {{0, "BLOCK"}, {0, "ENDBLK"}});
  const Groups unfinished = section("ENTITIES", {{0, "LINE"}, {10, "0"}, {20, "0"}});
  const Case cases[] = {
      {"entity fault alone", joined({unfinished, eof}), ReadError{3, Kind::MissingGroup}},
      {"block fault first", joined({nameless, unfinished, eof}), ReadError{3, Kind::MissingGroup}},
      {"block fault after", joined({unfinished, nameless, eof}), ReadError{9, Kind::MissingGroup}},
  };
  expect_outcomes(cases);
}

}  // namespace
}  // namespace kavrin_io_dxf
