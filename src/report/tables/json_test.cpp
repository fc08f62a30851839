/*
 * Checks the JSON document both as text and as a parsed value. document() builds a report from an
 * input, writes it and parses it back; at() walks to a member by a dotted path, and compact() puts
 * a value on one line for comparing. The tests start from two_positions(), one modified and one
 * unchanged match, and alter the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../model/test_fixtures.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

namespace core = kavrin_model::json;
namespace fixtures = model::testing;
using kavrin_model::contract::Status;

struct Document {
  std::string text;
  core::Value value;
};

Document document(const model::Input& input) {
  auto report = model::build(input);
  EXPECT_TRUE(report.ok()) << report.error().display();
  auto text = json(input, *report);
  EXPECT_TRUE(text.ok());
  auto value = core::parse(*text);
  EXPECT_TRUE(value.ok());
  // If the text doesn't parse, the test has already failed and a null value takes its place.
  return {*text, value.ok() ? *value : core::Value()};
}

// For result.matches the first turn finds result and leaves matches as the path; the second finds
// matches and leaves nothing. Every value passed through has to be an object, and a key with a dot
// in it can't be reached. The result refers into value, which must outlive it.
const core::Value& at(const core::Value& value, std::string_view path) {
  const core::Value* current = &value;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    current = current->as_object()->find(path.substr(0, dot));
    if (current == nullptr) {
      ADD_FAILURE() << "no " << path;
      // Static, because a reference to it is returned and a plain local would be gone.
      static const core::Value none;
      return none;
    }
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return *current;
}

std::string compact(const core::Value& value) {
  std::string out;
  core::write_value(out, value);
  return out;
}

model::Input two_positions() {
  return fixtures::input({fixtures::match(1, Status::Modified, "a.dxf", "b.dxf"),
                          fixtures::match(2, Status::Same, "c.dxf", "c.dxf")});
}

TEST(JsonDocument, TopLevelAndLayout) {
  model::Input input = two_positions();
  input.reference = "PO-7";
  const Document doc = document(input);
  std::vector<std::string> keys;
  for (const core::Member& m : *doc.value.as_object()) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"anonymous", "completeness", "format", "format_version",
                                            "incomplete_notice", "locale", "reference", "result", "scope",
                                            "settings", "tables", "title"}));
  // Searching backwards from position 0 can match only at the very start, so this compares the
  // beginning of the text.
  EXPECT_EQ(doc.text.rfind("{\n  \"anonymous\": false,\n  \"completeness\": \"complete\",\n  \"format\": "
                           "\"kavrin.report\",\n  \"format_version\": 1,\n  \"incomplete_notice\": null,\n",
                           0),
            0u)
      << doc.text.substr(0, 300);
  // The document ends in exactly one line break.
  EXPECT_TRUE(doc.text.ends_with("}\n") && !doc.text.ends_with("\n\n"));
  EXPECT_EQ(compact(at(doc.value, "reference")), "\"PO-7\"");
  EXPECT_EQ(compact(at(doc.value, "scope.filter")),
            R"({"group":null,"only_open":false,"only_queries":false,"query":""})");
  EXPECT_EQ(compact(at(doc.value, "settings.tolerance_profile")),
            R"({"compare_abs_mm":0.05,"id":"sheet-metal","notice_abs_mm":0.01})");
  std::vector<std::string> tables;
  for (const core::Member& m : *at(doc.value, "tables").as_object()) tables.push_back(m.key);
  EXPECT_EQ(tables, (std::vector<std::string>{"Changes", "Decisions", "Estimates", "Issues", "Parts", "Sources",
                                              "Summary"}));
  EXPECT_EQ(at(doc.value, "result.matches").as_array()->size(), 2u);
  // Two separate builds from equal inputs have to give the same bytes.
  EXPECT_EQ(document(two_positions()).text, document(two_positions()).text);
}

TEST(JsonDocument, FilterAnonymityAndLocale) {
  model::Input filtered = two_positions();
  filtered.filter.group = model::Group::Changed;
  const Document f = document(filtered);
  EXPECT_EQ(compact(at(f.value, "scope.filtered")), "true");
  // Only the modified match is in the changed group: shown counts it alone, total still counts
  // both.
  EXPECT_EQ(compact(at(f.value, "scope.shown")), "1");
  EXPECT_EQ(compact(at(f.value, "scope.total")), "2");
  EXPECT_EQ(compact(at(f.value, "scope.filter.group")), "\"changed\"");
  EXPECT_EQ(at(f.value, "result.matches").as_array()->size(), 1u);

  model::Input anonymous = two_positions();
  anonymous.anonymous = true;
  anonymous.reference = "PO-7";
  anonymous.filter.query = "a.dxf";
  const Document a = document(anonymous);
  EXPECT_EQ(compact(at(a.value, "anonymous")), "true");
  EXPECT_EQ(compact(at(a.value, "reference")), "null");
  // The query is kept as typed, so the file name is looked for in result and tables, not in the
  // whole text.
  EXPECT_EQ(compact(at(a.value, "scope.filter.query")), "\"a.dxf\"");
  EXPECT_EQ(compact(at(a.value, "result")).find("a.dxf"), std::string::npos);
  EXPECT_EQ(compact(at(a.value, "tables")).find("a.dxf"), std::string::npos);

  // A region is dropped, and a language that isn't known becomes en.
  for (const auto& [locale, code] : {std::pair{"de-AT", "\"de\""}, {"xx", "\"en\""}}) {
    model::Input input = two_positions();
    input.locale = locale;
    // The temporary document lives to the end of the full expression, long enough for compact() to
    // copy the text out of it.
    EXPECT_EQ(compact(at(document(input).value, "locale")), code) << locale;
  }
}

TEST(JsonDocument, TableCells) {
  model::Report report;
  model::Sheet sheet;
  sheet.name = "Parts";
  sheet.header = {"A", ""};
  // The row is longer than the header: all three cells must be written, the empty one and the NaN
  // as null.
  sheet.rows = {{model::Cell::of_number(3), model::Cell(), model::Cell::of_number(std::nan(""))}};
  report.sheets.push_back(sheet);
  const model::Input input = two_positions();
  auto text = json(input, report);
  ASSERT_TRUE(text.ok());
  auto value = core::parse(*text);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(compact(at(*value, "tables.Parts")), R"({"header":["A",""],"rows":[[3.0,null,null]]})");
}

}  // namespace
}  // namespace kavrin_report::tables
