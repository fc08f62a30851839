/*
 * Checks that say delivers its bytes and reports a failing descriptor, with descriptor 1
 * redirected meanwhile.
 */
#include "testing.hpp"

namespace kavrin::out {
namespace {

TEST(Say, WritesStandardOutput) {
  std::string text;
  {
    testing::Capture output(1);
    EXPECT_TRUE(say("document\n").ok());
    text = output.text();
  }
  EXPECT_EQ(text, "document\n");
}

TEST(Say, ComplainsWhenStandardOutputFails) {
  auto result = [] {
    // The capture ends with the lambda, so later assertion messages reach the real output.
    testing::Capture full(1, "/dev/full");
    return say("document\n");
  }();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), failed("standard output: No space left on device (os error 28)"));
}

}  // namespace
}  // namespace kavrin::out
