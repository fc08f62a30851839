#pragma once
// SHA-256, the digest behind every identifier: an incremental hasher in portable code, and the
// one-shot digest, which the native build computes through libcrypto.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kavrin_model {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);

  // The digest in the standard big-endian byte order. The hasher is spent afterwards: further
  // use is a broken invariant.
  Sha256Digest finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  std::uint64_t total_bytes_ = 0;
  bool finished_ = false;
};

// The same digest as the incremental hasher gives.
Sha256Digest sha256(std::string_view bytes);

}  // namespace kavrin_model
