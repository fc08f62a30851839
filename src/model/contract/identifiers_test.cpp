/*
 * Checks that the four id types share one form and differ in their leading letter, that refusals
 * quote the offending text, and that ids compare as their text does.
 */
#include "kavrin_model/contract/identifiers.hpp"

#include <gtest/gtest.h>

#include "kavrin_model/ids.hpp"

namespace kavrin_model::contract {
namespace {

const std::string kBody = "abcdefghijklmnopqrstuvwx27";

template <class Id>
void expect_letter(char letter, std::string_view refusal) {
  const std::string own = std::string(1, letter) + "_" + kBody;
  auto accepted = Id::from_text(own);
  ASSERT_TRUE(accepted.ok()) << own;
  EXPECT_EQ(accepted->text(), own);

  // The other id is well formed for another type, so the letter alone must cause the refusal.
  // ContentId owns c and is given m_ instead.
  const std::string other = (letter == 'c' ? "m_" : "c_") + kBody;
  auto refused = Id::from_text(other);
  ASSERT_FALSE(refused.ok()) << other;
  EXPECT_EQ(refused.error(), std::string(refusal) + "\"" + other + "\"");
}

TEST(Identifiers, EachTypeOwnsItsLetter) {
  expect_letter<ContentId>('c', "not a content id: ");
  expect_letter<RunId>('r', "not a run id: ");
  expect_letter<MatchId>('m', "not a match id: ");
  expect_letter<ChangeId>('f', "not a change id: ");
}

TEST(Identifiers, RefusalQuotesTheText) {
  EXPECT_EQ(ContentId::from_text("c_1").error(), "not a content id: \"c_1\"");
  // The newline is escaped in the message, which keeps it on one line.
  EXPECT_EQ(MatchId::from_text("m\n").error(), "not a match id: \"m\\n\"");
}

TEST(Identifiers, ComparedAsText) {
  const ContentId abc = ContentId::from_text(ids::content_id("abc")).value();
  const ContentId empty = ContentId::from_text(ids::content_id("")).value();
  EXPECT_EQ(abc, ContentId::from_text("c_xj4bnp4pahh6uqkbidpf3lrceo").value());
  EXPECT_NE(abc, empty);
  // Tests that both orders agree, without fixing which id comes first.
  EXPECT_EQ(abc < empty, abc.text() < empty.text());
}

}  // namespace
}  // namespace kavrin_model::contract
