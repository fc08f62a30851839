#pragma once
// The block layer of the deflate encoder: the literals and matches of one block, and their
// writing as a stored, fixed-Huffman or dynamic-Huffman block, whichever is smallest.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_zip::deflate_blocks {

inline constexpr std::size_t kLiteralLengthSymbols = 286;
inline constexpr std::size_t kDistanceSymbols = 30;
inline constexpr std::size_t kBlockSymbols = 16384;  // literals and matches per block
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 258;

// Length symbol (0 to 28, i.e. code 257 + it) of a match length minus 3.
extern const std::array<std::uint8_t, 256> kLengthSymbol;
// Distance symbol of a distance minus 1, through distance_symbol().
extern const std::array<std::uint8_t, 512> kDistanceSymbolTable;

inline unsigned distance_symbol(unsigned distance_minus_1) {
  return distance_minus_1 < 256 ? kDistanceSymbolTable[distance_minus_1]
                                : kDistanceSymbolTable[256 + (distance_minus_1 >> 7)];
}

// The literals and matches of one block with their symbol frequencies.
struct Block {
  std::array<std::uint8_t, kBlockSymbols> value;      // the literal, or the match length - 3
  std::array<std::uint16_t, kBlockSymbols> distance;  // 0 for a literal
  std::array<std::uint32_t, kLiteralLengthSymbols> literal_length_freq{};
  std::array<std::uint32_t, kDistanceSymbols> distance_freq{};
  std::array<std::array<std::uint32_t, 256>, 3> run_freq{};  // more literal counts, see literals()
  std::size_t count = 0;

  bool full() const { return count == kBlockSymbols; }
  void literal(std::uint8_t byte) {
    value[count] = byte;
    distance[count++] = 0;
    ++literal_length_freq[byte];
  }
  // Takes literals for as many of the `n` bytes as the block has room for; answers how many.
  // Their frequencies are counted in four tables, which keeps the counting from waiting on
  // itself; `count_literals` adds them up before the frequencies are read.
  std::size_t literals(const unsigned char* bytes, std::size_t n) {
    n = std::min(n, kBlockSymbols - count);
    std::memcpy(value.data() + count, bytes, n);
    std::fill_n(distance.data() + count, n, std::uint16_t{0});
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++literal_length_freq[bytes[i]];
      ++run_freq[0][bytes[i + 1]];
      ++run_freq[1][bytes[i + 2]];
      ++run_freq[2][bytes[i + 3]];
    }
    for (; i < n; ++i) ++literal_length_freq[bytes[i]];
    count += n;
    return n;
  }
  void count_literals() {
    for (auto& table : run_freq) {
      for (std::size_t b = 0; b < 256; ++b) literal_length_freq[b] += table[b];
      table.fill(0);
    }
  }
  void match(unsigned distance_value, unsigned length) {
    value[count] = static_cast<std::uint8_t>(length - kMinMatch);
    distance[count++] = static_cast<std::uint16_t>(distance_value);
    ++literal_length_freq[257 + kLengthSymbol[length - kMinMatch]];
    ++distance_freq[distance_symbol(distance_value - 1)];
  }
  void clear() {
    count = 0;
    literal_length_freq.fill(0);
    distance_freq.fill(0);
  }
};

// Bits written least significant first; whole bytes go to the output at the end of each block.
struct Bits {
  std::uint64_t pending = 0;
  unsigned count = 0;                  // below 8 between blocks
  std::vector<unsigned char> scratch;  // a Huffman block is put together here, then appended
};

// Appends `block` to `out` as the smallest block form. `raw` holds the block's input bytes when
// they are still at hand (a stored block is possible only then); `stored_only` asks for stored
// blocks whenever they are possible. The final block of a stream sets `final` and pads the last
// byte with zero bits. Answers true when the block went out stored.
bool write_block(const Block& block, std::optional<std::string_view> raw, bool stored_only,
                 bool final, Bits& bits, std::string& out);

// Appends `raw` as stored blocks of at most 65,535 bytes, the last of them final when `final`.
void write_stored(std::string_view raw, bool final, Bits& bits, std::string& out);

}  // namespace kavrin_zip::deflate_blocks
