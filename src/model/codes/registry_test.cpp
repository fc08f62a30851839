/*
 * Checks the registry of codes and the reader that parses such a document. The registry tests go
 * through registry() and find(), counting the classes, checking which optional fields go with
 * which class, and looking codes up by exact text. The reader test feeds small documents to
 * read_registry() and compares either plain success or the whole error text, position included. No
 * test writes to the shared map, so the tests do not depend on their order.
 */
#include "kavrin_model/codes/registry.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kavrin_model/contract/severity_and_unit.hpp"

namespace kavrin_model::codes {
namespace {

using contract::Severity;
using contract::Unit;

TEST(Registry, HoldsEveryCodeWithTheFieldsOfItsClass) {
  std::map<Class, int> per_class;
  for (const auto& [code, entry] : registry()) {
    ++per_class[entry.cls];
    // A unit goes with Change and a severity with Diagnostic. Both checks are equalities, so a
    // Change without a unit fails just as an Evidence with one does.
    const bool change = entry.cls == Class::Change;
    const bool diagnostic = entry.cls == Class::Diagnostic;
    EXPECT_EQ(entry.unit.has_value(), change) << code;
    EXPECT_EQ(entry.severity.has_value(), diagnostic) << code;
    EXPECT_TRUE(diagnostic || entry.params.empty()) << code;
    EXPECT_TRUE(!entry.unit || json::Codec<Unit>::lookup(*entry.unit).ok()) << code;
    EXPECT_TRUE(!entry.severity || json::Codec<Severity>::lookup(*entry.severity).ok()) << code;
    for (const auto& [name, kind] : entry.params) {
      EXPECT_TRUE(kind == "number" || kind == "string") << code << " " << name;
    }
  }
  EXPECT_EQ(registry().size(), 160u);
  // The four counts add up to the 160 above, so a code moved from one class to another fails here
  // although the size stays the same.
  EXPECT_EQ(per_class, (std::map<Class, int>{{Class::Change, 50},
                                             {Class::Diagnostic, 83},
                                             {Class::Evidence, 17},
                                             {Class::Confidence, 10}}));
}

TEST(Registry, FindsByExactBytesOnly) {
  const Entry* open = find("quality.open_contour");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(*open, (Entry{Class::Diagnostic, std::nullopt, "review", {{"gap_mm", "number"}}}));
  EXPECT_EQ(find("Quality.open_contour"), nullptr);
  EXPECT_EQ(find("quality.open_contour "), nullptr);
  EXPECT_EQ(find(""), nullptr);

  const Entry* scan = find("sheet.scan_registered");
  ASSERT_NE(scan, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, kind] : scan->params) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"agreement", "cell", "dx", "dy", "local"}));
}

TEST(Registry, ClassNamesForDisplayAndJson) {
  EXPECT_EQ(display_name(Class::Diagnostic), "Diagnostic");
  EXPECT_EQ(display_name(Class::Confidence), "Confidence");
  EXPECT_EQ(json::to_text(Class::Evidence), "\"evidence\"");
}

TEST(Registry, ThreadsAskingAtOnceShareOneMap) {
  // The vector has its full size before the threads start, so the slot that each lambda holds by
  // reference stays in place. The joins come before the slots are read.
  std::vector<const Registry*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &registry(); });
  for (auto& t : threads) t.join();
  for (const Registry* r : seen) EXPECT_EQ(r, &registry());
}

TEST(ReadRegistry, PassesOverOtherMembersAndRefusesBrokenDocuments) {
  const std::string entry = R"({"class":"evidence","params":{}})";
  struct Case {
    std::string text;
    std::string outcome;  // "ok" or the error's display text
  };
  // Columns count from 1. A bad key or variant is reported at its closing quote: the repeated
  // "codes" key spans columns 13 to 19, hence 19. A missing field is reported at the closing
  // brace, column 12 for {"schema":1}. A value of the wrong type is reported just before its first
  // byte, so the bracket at column 10 gives 9.
  const Case cases[] = {
      {R"({"schema":[1,{"x":null}],"codes":{"a.b":)" + entry + R"(},"more":true})" + "\n ", "ok"},
      {R"({"schema":1})", "missing field `codes` at line 1 column 12"},
      {R"({"codes":{},"codes":{}})", "duplicate field `codes` at line 1 column 19"},
      {R"({"codes":{}} x)", "trailing characters at line 1 column 14"},
      {R"({"codes":{"a.b":{"class":"evidence","params":{},"kind":1}}})",
       "unknown field `kind`, expected one of `class`, `unit`, `severity`, `params` at line 1 "
       "column 54"},
      {R"({"codes":{"a.b":{"class":"other","params":{}}}})",
       "unknown variant `other`, expected one of `change`, `diagnostic`, `evidence`, `confidence` "
       "at line 1 column 32"},
      {R"({"codes":{"a.b":{"class":"change"}}})", "missing field `params` at line 1 column 34"},
      {R"({"codes":[]})", "invalid type: sequence, expected a map at line 1 column 9"},
      {R"([])", "invalid type: sequence, expected struct Document at line 1 column 0"},
  };
  for (const Case& c : cases) {
    auto read = read_registry(c.text);
    EXPECT_EQ(read.ok() ? "ok" : read.error().display(), c.outcome) << c.text;
  }
  auto kept = read_registry(cases[0].text);
  ASSERT_TRUE(kept.ok());
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->begin()->first, "a.b");
}

}  // namespace
}  // namespace kavrin_model::codes
