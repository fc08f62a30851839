#include "kavrin_io_dwg/format/reed_solomon.hpp"

#include <algorithm>
#include <array>

namespace kavrin_io_dwg::format {
namespace {

constexpr std::size_t kCodeword = 255;
constexpr unsigned kMaxParity = 16;

// Multiplication by each root α^r, r = 1 … parity, as tables; and the generator polynomial of
// the code in its reversed form (roots α^-r), for the encoder.
struct Field {
  std::array<std::array<std::uint8_t, 256>, kMaxParity> times_root{};
  std::array<std::uint8_t, 512> exp{};
  std::array<std::uint16_t, 256> log{};

  explicit Field(std::uint16_t polynomial) {
    unsigned x = 1;
    for (unsigned i = 0; i < 255; ++i) {
      exp[i] = exp[i + 255] = static_cast<std::uint8_t>(x);
      log[x] = static_cast<std::uint16_t>(i);
      x <<= 1;
      if (x & 0x100) x ^= polynomial;
    }
    for (unsigned r = 0; r < kMaxParity; ++r)
      for (unsigned s = 1; s < 256; ++s) times_root[r][s] = exp[(log[s] + r + 1) % 255];
  }

  std::uint8_t times(std::uint8_t a, std::uint8_t b) const {
    return a && b ? exp[log[a] + log[b]] : 0;
  }
};

const Field& field_of(RsCode code) {
  static const Field system(kSystemCode.field), data(kDataCode.field);
  return code.field == kSystemCode.field ? system : data;
}

// c(α^r) for r = 1 … parity by Horner's rule from the highest coefficient; four roots at a time.
bool syndromes_zero(const std::uint8_t* c, const Field& f, unsigned parity) {
  for (unsigned r = 0; r < parity; r += 4) {
    const auto& t0 = f.times_root[r];
    const auto& t1 = f.times_root[r + 1];
    const auto& t2 = f.times_root[r + 2];
    const auto& t3 = f.times_root[r + 3];
    std::uint8_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (std::size_t i = kCodeword; i-- > 0;) {
      s0 = t0[s0] ^ c[i];
      s1 = t1[s1] ^ c[i];
      s2 = t2[s2] ^ c[i];
      s3 = t3[s3] ^ c[i];
    }
    if (s0 | s1 | s2 | s3) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> rs_decode(std::string_view coded, std::size_t blocks, RsCode code) {
  if (blocks == 0 || coded.size() / kCodeword < blocks) return std::nullopt;
  const Field& f = field_of(code);
  const std::size_t k = code.data_bytes();
  std::string out(blocks * k, '\0');
  std::array<std::uint8_t, kCodeword> c{};
  const auto* in = reinterpret_cast<const std::uint8_t*>(coded.data());
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t i = 0; i < kCodeword; ++i) c[i] = in[i * blocks + b];
    if (!syndromes_zero(c.data(), f, code.parity)) return std::nullopt;
    std::copy_n(reinterpret_cast<const char*>(c.data()), k, out.data() + b * k);
  }
  return out;
}

std::string rs_encode(std::string_view data, std::size_t blocks, RsCode code) {
  const Field& f = field_of(code);
  const std::size_t k = code.data_bytes();
  const unsigned n = code.parity;
  // g(x) = Π (x − α^-r): with the data as the high coefficients of the reversed codeword, its
  // remainder modulo g is the parity, and the codeword in its own order has the roots α^r.
  std::array<std::uint8_t, kMaxParity + 1> g{};
  g[0] = 1;
  for (unsigned r = 1; r <= n; ++r) {
    const std::uint8_t root = f.exp[255 - r];
    for (unsigned i = r; i > 0; --i) g[i] = g[i - 1] ^ f.times(g[i], root);
    g[0] = f.times(g[0], root);
  }
  std::string out(blocks * kCodeword, '\0');
  for (std::size_t b = 0; b < blocks; ++b) {
    std::array<std::uint8_t, kCodeword> c{};
    for (std::size_t i = 0; i < k && b * k + i < data.size(); ++i)
      c[i] = static_cast<std::uint8_t>(data[b * k + i]);
    // Long division of the data, highest reversed coefficient (c[0]) first.
    std::array<std::uint8_t, kMaxParity> rem{};
    for (std::size_t i = 0; i < k; ++i) {
      const std::uint8_t factor = c[i] ^ rem[n - 1];
      for (unsigned j = n - 1; j > 0; --j) rem[j] = rem[j - 1] ^ f.times(factor, g[j]);
      rem[0] = f.times(factor, g[0]);
    }
    for (unsigned j = 0; j < n; ++j) c[k + j] = rem[n - 1 - j];
    for (std::size_t i = 0; i < kCodeword; ++i) out[i * blocks + b] = static_cast<char>(c[i]);
  }
  return out;
}

}  // namespace kavrin_io_dwg::format
