/*
 * Turns a list of code lengths into the lookup table that the inflater indexes with raw stream
 * bits. The lengths are first checked to form a usable code, then numbered canonically, and each
 * symbol's entry is written to every slot its bits can match. Symbols are walked twice, since a
 * sub-table can be placed only once the longest code under its root prefix is known. Nothing is
 * kept between calls; the caller owns the table.
 */
#include "huffman.hpp"

#include <algorithm>
#include <array>

#include "kavrin_model/result.hpp"

namespace kavrin_zip::huffman {
namespace {

// Indexed by symbol - 257 together with the extra bits below: symbol 265 gives index 8, base 11
// and one extra bit, so lengths 11 and 12.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr unsigned kMaxBits = 15;
constexpr std::size_t kMaxSymbols = 288;

unsigned root_of(Alphabet alphabet) {
  switch (alphabet) {
    case Alphabet::LiteralLength:
      return kLiteralLengthRoot;
    case Alphabet::Distance:
      return kDistanceRoot;
    case Alphabet::CodeLength:
      return kCodeLengthRoot;
  }
  kavrin_model::fatal("unknown alphabet");
}

// What symbol `s` of the alphabet means, without its length.
Code meaning(Alphabet alphabet, unsigned s) {
  const auto value = static_cast<std::uint16_t>(s);
  switch (alphabet) {
    case Alphabet::CodeLength:
      return {value, 0, kLiteral};
    case Alphabet::Distance:
      if (s < kDistanceBase.size()) return {kDistanceBase[s], 0, kDistanceExtra[s]};
      // Symbols 30 and 31 take part in the fixed code, which needs them to be complete, but stand
      // for no distance.
      return {0, 0, kInvalid};
    case Alphabet::LiteralLength:
      if (s < 256) return {value, 0, kLiteral};
      if (s == 256) return {0, 0, kEnd};
      if (s - 257 < kLengthBase.size()) return {kLengthBase[s - 257], 0, kLengthExtra[s - 257]};
      return {0, 0, kInvalid};
  }
  kavrin_model::fatal("unknown alphabet");
}

// The low `bits` bits of `code` in reverse order: canonical codes are defined most significant
// bit first, the stream delivers them least significant bit first.
unsigned reversed(unsigned code, unsigned bits) {
  unsigned out = 0;
  for (unsigned i = 0; i < bits; ++i, code >>= 1) out = (out << 1) | (code & 1u);
  return out;
}

}  // namespace

bool build(Alphabet alphabet, std::span<const std::uint8_t> lengths, std::span<Code> table) {
  if (lengths.size() > kMaxSymbols) kavrin_model::fatal("too many symbols for a Huffman table");
  const unsigned root = root_of(alphabet);
  const unsigned root_size = 1u << root;

  std::array<unsigned, kMaxBits + 1> count{};
  // Each length is used as an index, so none may exceed 15.
  for (std::uint8_t length : lengths) ++count[length];
  // Unused symbols have length 0 and take no code; counted, they would shift the first code below.
  count[0] = 0;
  int left = 1;  // codes of the current length still free
  unsigned longest = 0;
  for (unsigned length = 1; length <= kMaxBits; ++length) {
    // Each extra bit doubles the free codes. Lengths 1, 2, 2 leave 1, then 0: complete. Lengths 1,
    // 1, 1 give 2 - 3 = -1: over-subscribed.
    left = 2 * left - static_cast<int>(count[length]);
    if (left < 0) return false;
    if (count[length] != 0) longest = length;
  }
  if (left > 0 && (alphabet == Alphabet::CodeLength || longest > 1)) return false;

  std::array<unsigned, kMaxBits + 1> next_code{};
  for (unsigned length = 1, code = 0; length <= kMaxBits; ++length) {
    // Lengths 2, 1, 3, 3 give first codes 0, 10 and 110 in binary for lengths 1, 2 and 3.
    code = (code + count[length - 1]) << 1;
    next_code[length] = code;
  }
  std::array<std::uint16_t, kMaxSymbols> codes{};
  std::array<std::uint8_t, 1u << kLiteralLengthRoot> sub_bits{};  // per root prefix
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const unsigned length = lengths[s];
    if (length == 0) continue;
    codes[s] = static_cast<std::uint16_t>(next_code[length]++);
    if (length > root) {
      const unsigned prefix = codes[s] >> (length - root);
      sub_bits[prefix] = std::max(sub_bits[prefix], static_cast<std::uint8_t>(length - root));
    }
  }

  // Slots that an incomplete code leaves uncovered stay invalid. Sub-tables need no such fill:
  // only a complete code gets this far with codes longer than one bit, and it covers all their
  // slots.
  std::fill_n(table.begin(), root_size, Code{0, 0, kInvalid});
  std::array<std::uint16_t, 1u << kLiteralLengthRoot> sub_start{};
  std::size_t used = root_size;
  for (unsigned prefix = 0; prefix < root_size; ++prefix) {
    if (sub_bits[prefix] == 0) continue;
    if (used + (std::size_t{1} << sub_bits[prefix]) > table.size())
      kavrin_model::fatal("Huffman sub-tables larger than their bound");
    sub_start[prefix] = static_cast<std::uint16_t>(used);
    // The link consumes the root bits, and its op tells the decoder how many further bits index
    // the sub-table.
    table[reversed(prefix, root)] = {sub_start[prefix], static_cast<std::uint8_t>(root),
                                     static_cast<std::uint8_t>(kLink + sub_bits[prefix])};
    used += std::size_t{1} << sub_bits[prefix];
  }

  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const unsigned length = lengths[s];
    if (length == 0) continue;
    Code code = meaning(alphabet, static_cast<unsigned>(s));
    if (length <= root) {
      code.bits = static_cast<std::uint8_t>(length);
      // Bits above the code belong to whatever follows, so each of their values needs a copy. With
      // root 7, code 110 reverses to 3 and fills slots 3, 11, 19 and so on, 16 in all.
      for (unsigned i = reversed(codes[s], length); i < root_size; i += 1u << length)
        table[i] = code;
    } else {
      const unsigned prefix = codes[s] >> (length - root);
      const unsigned low = length - root;
      // The link has already consumed the root bits, so only the rest count here: a 10-bit code
      // under root 8 stores 2.
      code.bits = static_cast<std::uint8_t>(low);
      for (unsigned i = reversed(codes[s], low); i < (1u << sub_bits[prefix]); i += 1u << low)
        table[sub_start[prefix] + i] = code;
    }
  }
  return true;
}

}  // namespace kavrin_zip::huffman
