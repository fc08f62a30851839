#include "reading.hpp"

#include "kavrin_cli/posix.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace kavrin::loading {
namespace {

// The bytes a file has when read are held against the size fstat gave before: a file that grew
// or shrank in between is refused.
TEST(ReadSized, RefusesAFileThatChangedSize) {
  const std::string changed = "the file changed while it was read";
  const std::pair<std::uint64_t, const char*> cases[] = {
      {4, "abcd"}, {3, nullptr}, {5, nullptr}, {0, nullptr}};
  for (const auto& [size, expected] : cases) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const Fd reading(ends[0]);
    {
      const Fd writing(ends[1]);
      ASSERT_EQ(::write(writing.get(), "abcd", 4), 4);
    }
    auto bytes = read_sized(reading.get(), size);
    if (expected) {
      ASSERT_TRUE(bytes.ok()) << size;
      EXPECT_EQ(*bytes, expected);
    } else {
      ASSERT_FALSE(bytes.ok()) << size;
      EXPECT_EQ(bytes.error(), changed) << size;
    }
  }
}

}  // namespace
}  // namespace kavrin::loading
