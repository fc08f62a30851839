/*
 * Pins the exact text of identifiers, since a change in hashing, bit order or escaping would alter
 * every id. Known digests fix the encoding first; the stable id cases then compare against hashed
 * text spelled out by hand.
 */
#include "kavrin_model/ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavrin_model::ids {
namespace {

TEST(Ids, ContentIdOfKnownBytes) {
  EXPECT_EQ(content_id("abc"), "c_xj4bnp4pahh6uqkbidpf3lrceo");
  EXPECT_EQ(content_id(""), "c_4oymiquy7qobjgx36tejs35zeq");
}

TEST(Ids, Base32PrefixReadsOnlyTheFirst130Bits) {
  Sha256Digest digest;
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i);
  // The first 26 characters of the RFC 4648 base32 of bytes 0..31, lower-cased.
  EXPECT_EQ(base32_prefix(digest), "aaaqeayeaudaocajbifqydiob4");

  // Bytes from index 17 on lie past bit 130 and must not show.
  for (std::size_t i = 17; i < digest.size(); ++i) digest[i] = 0xff;
  EXPECT_EQ(base32_prefix(digest), "aaaqeayeaudaocajbifqydiob4");

  // The last character joins the low three bits of byte 15, 111, with these two: 11100 is 28, a
  // '4', and flipping them gives 31, a '7'.
  digest[16] ^= 0xc0;  // the two bits of byte 17 that the last character carries
  EXPECT_EQ(base32_prefix(digest), "aaaqeayeaudaocajbifqydiob7");

  digest.fill(0xff);
  EXPECT_EQ(base32_prefix(digest), std::string(26, '7'));
}

TEST(Ids, IsIdForm) {
  const std::string body = "abcdefghijklmnopqrstuvwx27";
  struct Case {
    std::string text;
    char letter;
    bool expected;
  };
  // The refused characters 0, 1, 8 and 9 lie just outside the alphabet's digits 2 to 7.
  const Case cases[] = {
      {"c_" + body, 'c', true},
      {"c_" + std::string(26, '7'), 'c', true},
      {"c_" + body.substr(1), 'c', false},  // 27 characters
      {"c_" + body + "a", 'c', false},      // 29 characters
      {"c_" + body.substr(0, 25) + "A", 'c', false},
      {"c_" + body.substr(0, 25) + "0", 'c', false},
      {"c_" + body.substr(0, 25) + "1", 'c', false},
      {"c_" + body.substr(0, 25) + "8", 'c', false},
      {"c_" + body.substr(0, 25) + "9", 'c', false},
      {"c-" + body, 'c', false},
      {"m_" + body, 'c', false},
      {"m_" + body, 'm', true},
      {"C_" + body, 'c', false},
      {"", 'c', false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_id(c.text, c.letter), c.expected) << c.text << " " << c.letter;
}

// Takes the complete hashed text, so the separators and escapes are checked against literals and
// not against the code that builds them.
std::string expected_id(std::string_view kind, std::string_view hashed) {
  return std::string(kind) + "_" + base32_prefix(sha256(hashed));
}

TEST(Ids, StableIdHashesPartsAsJsonLiterals) {
  EXPECT_EQ(stable_id("m", {"a.dxf", "b.dxf"}), expected_id("m", "kavrin:v1\nm\n\"a.dxf\"\n\"b.dxf\""));
  // Without parts no newline follows the kind.
  EXPECT_EQ(stable_id("r", {}), expected_id("r", "kavrin:v1\nr"));
  EXPECT_EQ(stable_id("m", {"a\nb"}), expected_id("m", "kavrin:v1\nm\n\"a\\nb\""));
  EXPECT_EQ(stable_id("f", {"q\"b\\"}), expected_id("f", "kavrin:v1\nf\n\"q\\\"b\\\\\""));
  // The control byte is escaped, while the two UTF-8 bytes after it pass through unchanged.
  EXPECT_EQ(stable_id("f", {"\x01\xc3\xa9"}), expected_id("f", "kavrin:v1\nf\n\"\\u0001\xc3\xa9\""));

  EXPECT_NE(stable_id("m", {"ab"}), stable_id("m", {"a", "b"}));
  // Unquoted, both sides would hash the same text, as the newline within the part would look like
  // a separator.
  EXPECT_NE(stable_id("m", {"a\nb"}), stable_id("m", {"a", "b"}));

  // A vector selects the span overload, which must agree with the initializer list one.
  const std::vector<std::string> parts = {"a.dxf", "b.dxf"};
  EXPECT_EQ(stable_id("m", parts), stable_id("m", {"a.dxf", "b.dxf"}));
  EXPECT_TRUE(is_id(stable_id("m", parts), 'm'));
}

}  // namespace
}  // namespace kavrin_model::ids
