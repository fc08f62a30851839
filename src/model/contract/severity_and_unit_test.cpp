/*
 * Checks how the severity and unit enums read from JSON and write back. One template walks a list
 * of names through the text reader, the parsed-value reader and the writer. A second test compares
 * complete refusal messages, which carry a position only when they come from text.
 */
#include "kavrin_model/contract/severity_and_unit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {
namespace {

// Every name reads as a string and as {"name":null}, from text and from a parsed value, and is
// written back as that name.
template <class E>
void expect_names(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The index becomes the enumerator, so a list must follow the enum's order from 0: `change` at
    // index 2 must read as the severity with value 2.
    const E expected = static_cast<E>(i);
    const std::string quoted = "\"" + names[i] + "\"";
    for (const std::string& text : {quoted, "{" + quoted + ":null}"}) {
      auto from_text = json::from_text<E>(text);
      ASSERT_TRUE(from_text.ok()) << text << ": " << from_text.error().display();
      EXPECT_EQ(*from_text, expected) << text;
      auto from_value = json::from_value<E>(*json::parse(text));
      ASSERT_TRUE(from_value.ok()) << text << ": " << from_value.error().display();
      EXPECT_EQ(*from_value, expected) << text;
    }
    EXPECT_EQ(json::to_text(expected), quoted);
  }
}

TEST(SeverityAndUnit, EveryNameReadsAndWrites) {
  expect_names<Severity>({"info", "notice", "change", "review", "error"});
  expect_names<Unit>({"mm", "mm2", "mm3", "rad", "count", "kg", "min", "money", "none"});
}

TEST(SeverityAndUnit, UnknownNamesListTheNamesInOrder) {
  const std::string severities =
      "expected one of `info`, `notice`, `change`, `review`, `error`";
  const std::string units =
      "expected one of `mm`, `mm2`, `mm3`, `rad`, `count`, `kg`, `min`, `money`, `none`";
  EXPECT_EQ(json::from_text<Severity>(R"("x")").error().display(),
            "unknown variant `x`, " + severities + " at line 1 column 3");
  EXPECT_EQ(json::from_value<Severity>(json::Value("Info")).error().display(),
            "unknown variant `Info`, " + severities);
  // The leading space is kept as part of the name; column 5 is the closing quote, where the string
  // has been read whole.
  EXPECT_EQ(json::from_text<Unit>(R"(" mm")").error().display(),
            "unknown variant ` mm`, " + units + " at line 1 column 5");
  EXPECT_EQ(json::from_value<Unit>(json::Value("MM")).error().display(), "unknown variant `MM`, " + units);
}

}  // namespace
}  // namespace kavrin_model::contract
