/*
 * Runs tables of byte strings through the shape check and the release lookup. The first accepts
 * any well-formed code, while the second also tells empty input, other formats and unsupported
 * releases apart.
 */
#include "kavrin_io_dwg/release.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kavrin_io_dwg {
namespace {

TEST(DwgRelease, LooksLikeDwg) {
  struct Case {
    std::string_view bytes;
    bool dwg;
  };
  // Only the first six bytes count: AC2999 passes on its shape alone, while AC101 is one byte
  // short.
  const Case cases[] = {
      {"AC101", false},   {"AC1.0.", true},       {"AC1.0.anything", true}, {"MC0.01", true},
      {"AC2999", true},   {"AC1009", true},       {"AC3015", false},        {"ac1015", false},
      {"AC10a5", false},  {"MC1.01", false},      {"", false},              {"AC1015\x01", true},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_dwg(c.bytes), c.dwg) << c.bytes;
}

TEST(DwgRelease, Version) {
  using Kind = DwgError::Kind;
  struct Case {
    std::string_view bytes;
    std::optional<std::string_view> release;  // else the error below
    DwgError error;
  };
  // The explicit length 9 keeps the trailing NULs, which a plain literal would lose. MC0.0.1 is
  // reported as MC0.0., its first six bytes.
  const Case cases[] = {
      {"AC1014", "AC1014", {}},
      {std::string_view("AC1032\0\0\0", 9), "AC1032", {}},
      {"AC1021 and more", "AC1021", {}},
      {"", std::nullopt, DwgError::of(Kind::EmptyFile)},
      {"AC101", std::nullopt, DwgError::of(Kind::NotDwg)},
      {"PK\x03\x04zip", std::nullopt, DwgError::of(Kind::NotDwg)},
      {"AC1009", std::nullopt, DwgError::unsupported_release("AC1009")},
      {"AC1012", std::nullopt, DwgError::unsupported_release("AC1012")},
      {"MC0.0.1", std::nullopt, DwgError::unsupported_release("MC0.0.")},
  };
  for (const Case& c : cases) {
    const auto result = version(c.bytes);
    if (c.release) {
      // A failed ASSERT leaves the test, so the result is never dereferenced without a value.
      ASSERT_TRUE(result.ok()) << c.bytes;
      EXPECT_EQ(*result, *c.release);
    } else {
      ASSERT_FALSE(result.ok()) << c.bytes;
      EXPECT_EQ(result.error(), c.error) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace kavrin_io_dwg
