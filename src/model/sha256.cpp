/*
 * Computes SHA-256 digests, either piece by piece or in one call. Input of any size is cut into
 * 64-byte blocks, and each full block is folded into eight running words. Finishing sends the
 * padding through the same path as the message, then writes the words out big-endian. A hasher
 * serves one message: further input or a second finish is fatal. The one-shot function uses
 * libcrypto or the hasher, as the build selects.
 */
#include "kavrin_model/sha256.hpp"

#include <algorithm>
#include <cstring>

#include "kavrin_model/result.hpp"

#if KAVRIN_SHA256_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace kavrin_model {
namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> kInitial = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// Needs n from 1 to 31, since n = 0 would shift left by 32, which is undefined. The calls here
// pass constants from 2 to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02
// 03 04 gives 0x01020304.
std::uint32_t load_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

Sha256::Sha256() : state_(kInitial) {}

void Sha256::compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w;
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  // Each word needs the ones 2, 7, 15 and 16 places before it, so they are filled in ascending
  // order.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, h] = state_;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Moves from h down to a, so each value is copied before it is overwritten; t1 and t2 are
    // taken first because they need the old ones.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state_[i] += add[i];
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (finished_) fatal("Sha256::update after finish");
  total_bytes_ += bytes.size();
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  // Tops up a waiting partial block first. With 60 bytes held and 10 arriving, 4 complete the
  // block and 6 remain for the code below.
  if (block_used_ > 0) {
    const std::size_t take = std::min(left, block_.size() - block_used_);
    std::memcpy(block_.data() + block_used_, p, take);
    block_used_ += take;
    p += take;
    left -= take;
    if (block_used_ < block_.size()) return;
    compress(block_.data());
    block_used_ = 0;
  }
  // Whole blocks are compressed straight from the caller's memory; only the remainder is copied.
  for (; left >= block_.size(); p += block_.size(), left -= block_.size()) compress(p);
  if (left > 0) std::memcpy(block_.data(), p, left);
  block_used_ = left;
}

void Sha256::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256Digest Sha256::finish() {
  if (finished_) fatal("Sha256::finish called twice");
  // Read before the padding goes through update, which adds to total_bytes_ as well.
  const std::uint64_t bit_length = total_bytes_ * 8;
  // Padding: one 1 bit, zeros up to 56 mod 64, then the message length in bits, big-endian.
  std::array<std::uint8_t, 72> tail{};
  tail[0] = 0x80;
  // The 0x80 byte and the length take 9 bytes, so they fit this block only if at most 55 are used.
  // With 3 used, pad is 53 and 3 + 53 + 8 = 64; with 56 used, pad is 64 and all 72 bytes of tail
  // are needed.
  const std::size_t pad = (block_used_ < 56 ? 56 : 120) - block_used_;
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bit_length >> (56 - 8 * i));
  update(std::span(tail.data(), pad + 8));
  // Set only after the padding is in, because update refuses input from then on.
  finished_ = true;

  Sha256Digest digest;
  for (std::size_t i = 0; i < state_.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k)
      digest[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
#if KAVRIN_SHA256_LIBCRYPTO
  // Fetched once: libcrypto picks the CPU's SHA instructions where it has them.
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  Sha256Digest digest;
  unsigned int size = 0;
  if (method == nullptr ||
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, method, nullptr) != 1 ||
      size != digest.size())
    fatal("libcrypto computes SHA-256");
  return digest;
#else
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
#endif
}

}  // namespace kavrin_model
