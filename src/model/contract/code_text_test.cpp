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
  }
}

TEST(CodeText, AssignedOverEveryOtherText) {
  const std::vector<CodeText> made(kTexts.begin(), kTexts.end());
  for (std::size_t i = 0; i < made.size(); ++i) {
    for (std::size_t j = 0; j < made.size(); ++j) {
      std::vector<CodeText> held = made;
      held[j] = made[i];
      EXPECT_EQ(held[j].view(), kTexts[i]) << i << " over " << j;
      held[i] = std::move(held[j]);  // over itself when i == j
      EXPECT_EQ(held[i].view(), kTexts[i]) << i << " over " << j;
    }
    EXPECT_EQ(made[i].view(), kTexts[i]);
  }
}

}  // namespace
}  // namespace kavrin_model::contract
