#include "kavrin_model/contract/code_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kavrin_model/codes/registry.hpp"

namespace kavrin_model::contract {
namespace {

// Registered codes, texts that are not (of the code form or not, short and long), and none.
const std::vector<std::string> kTexts = {"", "geometry.circle_diameter", "run.aborted",
                                         "not.registered", std::string("a\0b", 3),
                                         std::string(100, 'w')};

TEST(CodeText, RegisteredCodesPointToTheRegistryOthersAreOwnCopies) {
  for (const std::string& text : kTexts) {
    const CodeText made(text);
    EXPECT_EQ(made.view(), text);
    const auto entry = codes::registry().find(text);
    const bool registered = entry != codes::registry().end();
    EXPECT_EQ(registered, text == "geometry.circle_diameter" || text == "run.aborted") << text;
    if (registered) EXPECT_EQ(made.view().data(), entry->first.data()) << text;

    CodeText copy(made);
    EXPECT_EQ(copy.view(), text);
    EXPECT_EQ(made.view(), text);
    // A copy of an own text is a copy of its own; a registered one points to the same place.
    if (!text.empty()) EXPECT_EQ(copy.view().data() == made.view().data(), registered) << text;

    CodeText moved(std::move(copy));
    EXPECT_EQ(moved.view(), text);
    EXPECT_EQ(copy.view(), "");  // NOLINT(bugprone-use-after-move): a moved-from text is empty

    for (const std::string& other : kTexts) {
      CodeText target(other);
      target = made;
      EXPECT_EQ(target.view(), text) << other;
      CodeText source(other);
      target = std::move(source);
      EXPECT_EQ(target.view(), other) << text;
    }
    CodeText self(text);
    const CodeText& same = self;
    self = same;
    EXPECT_EQ(self.view(), text);
  }
}

}  // namespace
}  // namespace kavrin_model::contract
