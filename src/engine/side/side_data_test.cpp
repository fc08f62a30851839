/*
 * Checks roles and stems by name, the choice of tables and bills of materials, and the lookups
 * from rows to files. The SideData tests build a small package in memory with package_of, adapt a
 * default specification where needed and construct a SideData from the two. Expected values mostly
 * sit in case tables, whose loops print the name or reference concerned on failure.
 */
#include "kavrin_engine/side/side_data.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "kavrin_engine/solids/is_model.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::FileRoleEntry;
using kavrin_model::contract::TableSetting;

using Files = std::vector<std::pair<std::string, std::string>>;

// The side is fixed to B, so a test must build its SideData for Side::B or the setting is passed
// over.
TableSetting setting_for(std::string file) {
  TableSetting setting;
  setting.side = Side::B;
  setting.file = std::move(file);
  return setting;
}

package::Package package_of(const Files& files, const std::vector<std::string>& set_aside = {}) {
  package::Package package;
  for (const auto& [name, bytes] : files) EXPECT_TRUE(package.add(name, bytes, {})) << name;
  for (const std::string& name : set_aside) package.set_aside(name);
  return package;
}

TEST(Roles, ByName) {
  // Extensions count in either case and only at the very end: part.dxf.bak is no drawing, and dxf
  // without a dot is no extension.
  const std::pair<std::string, FileRole> cases[] = {
      {"PART.DXF", FileRole::PartDrawing},   {"Part.Dwg", FileRole::PartDrawing},
      {"a/b.dxf", FileRole::PartDrawing},    {"part.step.dxf", FileRole::PartDrawing},
      {"x.STEP", FileRole::ModelStep},       {"x.stp", FileRole::ModelStep},
      {"x.P21", FileRole::ModelStep},        {"sheet.PDF", FileRole::DrawingPdf},
      {"list.xlsx", FileRole::Other},        {"list.csv", FileRole::Other},
      {"notes.txt", FileRole::Other},        {"part.dxf.bak", FileRole::Other},
      {"part.dxf.zip", FileRole::Other},     {"dxf", FileRole::Other},
      {"PART.\u0130DXF", FileRole::Other},  // İ lower-cases to "i" and a combining dot
  };
  for (const auto& [name, role] : cases) EXPECT_EQ(role_by_name(name), role) << name;
  EXPECT_TRUE(solids::is_model("M.Step"));
  EXPECT_FALSE(solids::is_model("m.step.zip"));
}

TEST(Roles, StemsOfNames) {
  // Only the last dot is cut, so flange.rev keeps its first. A name that is all extension gives an
  // empty stem, and a backslash is no folder separator here, unlike in resolve, which turns it
  // into a slash.
  const std::pair<std::string, std::string> cases[] = {
      {"parts/Flange.Rev.DXF", "flange.rev"}, {"p1.dxf", "p1"}, {"a/b/NoDot", "nodot"},
      {".dxf", ""},                           {"a\\B.dxf", "a\\b"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(name_stem(name), stem) << name;
}

TEST(SideData, SpecificationRolesAndTheTableDecision) {
  // The .dat files hold the same text as list.csv; what differs is whether an entry or only a
  // setting speaks for them.
  const package::Package package =
      package_of({{"list.csv", "Pos;Menge\n1;2\n"},
                  {"parts.dat", "Pos;Menge\n1;2\n"},
                  {"setting.dat", "Pos;Menge\n1;2\n"},
                  {"p.dxf", "x"}},
                 {"../evil.dxf"});
  RunSpec spec = default_spec(nullptr, package);
  spec.file_roles = {
      {Side::B, "list.csv", FileRole::Other},  // the first entry keeps it from being read
      {Side::B, "list.csv", FileRole::Bom},    // the role map takes the last one
      {Side::B, "parts.dat", FileRole::Bom},   // forces an unknown extension to be read
      {Side::A, "p.dxf", FileRole::Other},     // another side's entry
      {Side::B, "absent.dxf", FileRole::Bom},  // names no file of the side
  };
  spec.tables = {setting_for("setting.dat")};  // a setting alone reads nothing
  const SideData side(Side::B, package, spec);

  // list.csv is Bom here though it is not read: its last entry sets the role, its first one blocks
  // the reading. The set-aside name gets a role from its extension as well.
  EXPECT_EQ(side.roles(), (inventory::Roles{{"../evil.dxf", FileRole::PartDrawing},
                                            {"list.csv", FileRole::Bom},
                                            {"p.dxf", FileRole::PartDrawing},
                                            {"parts.dat", FileRole::Bom},
                                            {"setting.dat", FileRole::Other}}));
  ASSERT_EQ(side.tables().size(), 1u);
  EXPECT_EQ(side.tables()[0].name, "parts.dat");
  EXPECT_TRUE(side.tables()[0].requested);
  EXPECT_TRUE(side.tables()[0].used);
  // A forced file with an unknown extension is read as delimited text, which is reported as Csv.
  EXPECT_EQ(side.tables()[0].format, table::TableFormat::Csv);
  ASSERT_TRUE(side.main_bom());
  EXPECT_EQ(side.main_bom()->file, "parts.dat");
  EXPECT_EQ(side.drawings(), (std::vector<std::string_view>{"../evil.dxf", "p.dxf"}));
  EXPECT_EQ(side.stems().at("evil"), (std::vector<std::string>{"../evil.dxf"}));
}

TEST(SideData, ChoiceOfTheBillsOfMaterials) {
  // Forced files get a Bom entry, settings only a table setting. Both mark the table as requested,
  // but only a forced one goes ahead of name order.
  struct Case {
    std::string name;
    std::vector<std::string> forced;
    std::vector<std::string> settings;
    std::optional<std::string> main;
    std::vector<std::string> others;
    std::vector<std::string> tables;  // name and "+" when used
  } cases[] = {
      {"first in name order is main", {}, {}, "a.csv", {"b.csv"},
       {"a.csv+", "b.csv+", "broken.xlsx", "c.csv"}},
      {"a forced table wins", {"c.csv"}, {}, "c.csv", {},
       {"a.csv", "b.csv", "broken.xlsx", "c.csv+"}},
      {"a text without bill stays when requested", {}, {"notes.txt"}, "a.csv", {"b.csv"},
       {"a.csv+", "b.csv+", "broken.xlsx", "c.csv", "notes.txt"}},
      {"forced text without bill", {"notes.txt"}, {}, "a.csv", {"b.csv"},
       {"a.csv+", "b.csv+", "broken.xlsx", "c.csv", "notes.txt"}},
  };
  // Keys are 1, 2 in a.csv, 2, 3 in b.csv and 9 in c.csv. With a.csv as main, b.csv joins through
  // key 2 and c.csv does not; with c.csv as main nothing joins. notes.txt holds no bill, so it
  // stays listed only when requested, and forcing it leaves a.csv as main.
  const package::Package package = package_of({{"a.csv", "Pos;Menge\n1;2\n2;3\n"},
                                               {"b.csv", "Pos;Menge\n2;5\n3;1\n"},
                                               {"c.csv", "Pos;Menge\n9;1\n"},
                                               {"broken.xlsx", "not a workbook"},
                                               {"notes.txt", "hello\n"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSpec spec = default_spec(nullptr, package);
    for (const std::string& f : c.forced) spec.file_roles.push_back({Side::B, f, FileRole::Bom});
    for (const std::string& f : c.settings) spec.tables.push_back(setting_for(f));
    const SideData side(Side::B, package, spec);

    ASSERT_EQ(side.main_bom().has_value(), c.main.has_value());
    if (c.main) {
      EXPECT_EQ(side.main_bom()->file, *c.main);
    }
    std::vector<std::string> others, tables;
    for (const auto& other : side.other_boms()) others.push_back(other.file);
    for (const TableFile& t : side.tables()) tables.push_back(t.name + (t.used ? "+" : ""));
    EXPECT_EQ(others, c.others);
    EXPECT_EQ(tables, c.tables);
    for (const auto& [name, role] : side.roles()) {
      const bool used = (c.main && name == *c.main) || std::find(others.begin(), others.end(), name) != others.end();
      const bool forced = std::find(c.forced.begin(), c.forced.end(), name) != c.forced.end();
      // The role comes from being chosen or from the forcing entry, so a forced notes.txt is Bom
      // without a bill, while c.csv, read but not chosen, stays Other.
      EXPECT_EQ(role, used || forced ? FileRole::Bom : FileRole::Other) << name;
    }
  }
  const SideData side(Side::B, package, default_spec(nullptr, package));
  // Index 2 is broken.xlsx: the unrequested notes.txt is gone, but a table with an error is kept.
  EXPECT_EQ(side.tables()[2].error, table::ReadError::Unreadable);
  EXPECT_EQ(side.inventory().unreadable, (std::vector<std::string>{"broken.xlsx"}));
  EXPECT_EQ(side.readings().size(), 3u);  // the three decoded tables
}

TEST(SideData, SettingColumnsByLetters) {
  // Column letters give fixed columns; a setting's column that is not letters is left out.
  const package::Package package = package_of({{"list.csv", "x;y;z\nk1;a.dxf;4\n"}});
  RunSpec spec = default_spec(nullptr, package);
  TableSetting setting = setting_for("list.csv");
  setting.header_row = 1;
  // A, B and C become 0, 1 and 2. Lower-case c is outside A to Z, so Material is left out without
  // an error.
  setting.columns = {{bom::Field::Key, "A"}, {bom::Field::File, "B"},
                     {bom::Field::Quantity, "C"}, {bom::Field::Material, "c"}};
  spec.tables = {setting};
  const SideData side(Side::B, package, spec);
  ASSERT_TRUE(side.main_bom());
  const bom::Bom& list = side.main_bom()->bom;
  EXPECT_EQ(list.columns, (std::vector<bom::Assignment>{
                              {bom::Field::Key, 0}, {bom::Field::File, 1}, {bom::Field::Quantity, 2}}));
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].file.value, "a.dxf");
}

// An absent file or part number stays at its default, which the lookups must not take for text.
bom::Row row(std::string key, std::optional<std::string> file = {},
             std::optional<std::string> part = {}) {
  bom::Row r;
  r.key = std::move(key);
  if (file) r.file = {bom::Text::Kind::Text, *file};
  if (part) r.part_number = {bom::Text::Kind::Text, *part};
  return r;
}

TEST(SideData, NameLookups) {
  // docs/list.csv is the main bill, which makes docs/ the folder for relative references. Several
  // other names collide: p1 as a drawing stem, parts/q.dxf up to case, s2 as a model stem.
  const package::Package package = package_of({{"a/p1.dxf", ""},      {"b/p1.dxf", ""},
                                               {"parts/a.dxf", ""},   {"parts/Q.DXF", ""},
                                               {"parts/q.dxf", ""},   {"docs/list.csv", "Pos\n1\n"},
                                               {"docs/sub/x.dxf", ""}, {"Flange.dxf", ""},
                                               {"flange.pdf", ""},    {"s1.pdf", ""},
                                               {"S1.step", ""},       {"m/s2.step", ""},
                                               {"n/s2.step", ""}});
  const SideData side(Side::A, package, default_spec(nullptr, package));
  ASSERT_TRUE(side.main_bom());

  // The first reference is cleaned to parts/A.dxf; neither that nor docs/parts/A.dxf exists, so
  // the match without case gives parts/a.dxf. The second fits two names that way and comes back
  // only cleaned.
  const std::pair<std::string, std::string> resolved[] = {
      {"./parts\\A.dxf", "parts/a.dxf"},  // one name equal up to case
      {"./parts\\q.DXF", "parts/q.DXF"},  // two: unchanged
      {"././parts/a.dxf", "parts/a.dxf"},
      {"sub/x.dxf", "docs/sub/x.dxf"},  // beside the bill of materials
      {"other.dxf", "other.dxf"},
  };
  for (const auto& [reference, name] : resolved) EXPECT_EQ(side.resolve(reference), name) << reference;

  // With key p1 ambiguous, the part number is tried next; without one the row has no file.
  const std::pair<bom::Row, std::optional<std::string>> files[] = {
      {row("1", "parts\\A.dxf"), "parts/a.dxf"},
      {row("1", "gone.dxf"), "gone.dxf"},          // a reference is taken as it stands
      {row(" FLANGE ", "flange.pdf"), "Flange.dxf"},  // a sheet: through the key instead
      {row("p1"), std::nullopt},                    // two drawings share the stem
      {row("7", std::nullopt, "flange"), "Flange.dxf"},
      {row("p1", std::nullopt, "flange"), "Flange.dxf"},
      {row("7"), std::nullopt},
  };
  for (const auto& [r, name] : files) EXPECT_EQ(side.file_of(r), name) << r.key;

  // A reference to a sheet or model decides alone: s1.pdf is accepted under key x, and flange.pdf
  // is rejected under key flange. drawing.dxf is not in the package, has no role and leaves the
  // decision to the key.
  struct Stands {
    bom::Row row;
    std::string file;
    bool expected;
  } stands[] = {
      {row("flange"), "flange.pdf", true},
      {row("x", std::nullopt, "Flange "), "flange.pdf", true},
      {row("flange"), "Flange.dxf", false},             // not a sheet or a model
      {row("s1"), "s1.pdf", true},                       // S1.step has another role
      {row("s1"), "S1.step", true},
      {row("s2"), "m/s2.step", false},                   // two models share the stem
      {row("x", "s1.pdf"), "s1.pdf", true},              // named by its reference
      {row("flange", "s1.pdf"), "flange.pdf", false},    // the reference names another sheet
      {row("flange", "drawing.dxf"), "flange.pdf", true},
      {row("flange"), "absent.pdf", false},
  };
  for (const Stands& s : stands) EXPECT_EQ(side.stands_for(s.row, s.file), s.expected) << s.file;
}

}  // namespace
}  // namespace kavrin_engine
