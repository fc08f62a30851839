/*
 * Checks the digests against fixed expected values and the two ways of computing them against each
 * other. The vectors go through the one-shot function, a long message goes through the hasher in
 * pieces, and the last test compares both on the same bytes.
 */
#include "kavrin_model/sha256.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavrin_model {
namespace {

// Writes the high half of each byte first, in lowercase, to match the expected texts.
std::string hex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : digest) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

TEST(Sha256, NistVectors) {
  struct Case {
    std::string_view message, digest;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // 56 bytes: the length no longer fits the last block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(sha256(c.message)), c.digest) << c.message;
}

TEST(Sha256, MillionAInUnevenChunks) {
  const std::string a(1000, 'a');
  Sha256 hasher;
  std::size_t fed = 0;
  for (std::size_t step = 0; fed < 1000000; ++step) {
    // Sizes run from 1 to 131 (1, 38, 75, 112, 18, ...), so pieces fall short of a block, complete
    // one and span several. The minimum trims the last piece to end at exactly one million bytes.
    const std::size_t chunk = std::min<std::size_t>(1 + (step * 37) % 131, 1000000 - fed);
    hasher.update(std::string_view(a).substr(0, chunk));
    fed += chunk;
  }
  EXPECT_EQ(hex(hasher.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The one-shot digest (native code where the build has it) agrees with the portable hasher on
// every length around the block and padding borders and on a long message.
TEST(Sha256, OneShotAgreesWithThePortableHasher) {
  std::string message;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < (1u << 20) + 7; ++i) {
    // Unsigned arithmetic wraps, and the seed is fixed, so each run hashes the same message.
    state = state * 1103515245u + 12345u;
    message += static_cast<char>(state >> 24);
  }
  std::vector<std::size_t> lengths;
  // Up to 200 takes in the changes at 55/56, 63/64 and 119/120 bytes, and the empty message.
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  lengths.push_back(message.size());
  for (std::size_t n : lengths) {
    const std::string_view part = std::string_view(message).substr(0, n);
    // A new hasher for each length, as finish ends its use.
    Sha256 portable;
    portable.update(part);
    EXPECT_EQ(hex(sha256(part)), hex(portable.finish())) << n;
  }
}

}  // namespace
}  // namespace kavrin_model
