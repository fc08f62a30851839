#include "kavrin_model/contract/compact_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kavrin_model::contract {
namespace {

// Texts on both sides of the inline limit (31 bytes), and bytes that end a C string early.
std::vector<std::string> texts() {
  return {"",
          "a",
          std::string("a\0b", 3),
          std::string(30, 'x'),
          std::string(31, 'y'),
          std::string(32, 'z'),
          std::string(1000, 'w') + "end"};
}

TEST(CompactText, HoldsEveryTextThroughCopiesAndMoves) {
  for (const std::string& text : texts()) {
    const CompactText made(text);
    EXPECT_EQ(made.view(), text);

    CompactText copy(made);
    EXPECT_EQ(copy.view(), text);
    EXPECT_EQ(made.view(), text);  // the copy is its own
    if (text.size() > 31) {
      EXPECT_NE(copy.view().data(), made.view().data());
    }

    CompactText moved(std::move(copy));
    EXPECT_EQ(moved.view(), text);
    EXPECT_EQ(copy.view(), "");  // NOLINT(bugprone-use-after-move): a moved-from text is empty

    // Assigning over every other length, inline and on the heap.
    for (const std::string& other : texts()) {
      CompactText target(other);
      target = made;
      EXPECT_EQ(target.view(), text) << other.size();
      CompactText source(other);
      target = std::move(source);
      EXPECT_EQ(target.view(), other) << text.size();
    }
    CompactText self(text);
    const CompactText& same = self;
    self = same;
    EXPECT_EQ(self.view(), text);
  }
}

}  // namespace
}  // namespace kavrin_model::contract
