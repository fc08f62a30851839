#pragma once
// Decoding tables for the canonical Huffman codes of deflate. A table is indexed by the next
// `root` bits of input (least significant bit first); codes longer than that go through a link
// to a sub-table indexed by the bits after the root.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrin_zip::huffman {

struct Code {
  std::uint16_t value;  // literal byte, base of a length or distance, code length symbol, or
                        // the start of a sub-table
  std::uint8_t bits;    // bits this table level consumes
  std::uint8_t op;      // below kLiteral: a base followed by that many extra bits; or one below
};

inline constexpr std::uint8_t kLiteral = 16;
inline constexpr std::uint8_t kEnd = 17;
inline constexpr std::uint8_t kInvalid = 18;
inline constexpr std::uint8_t kLink = 32;  // plus the number of bits that index the sub-table

enum class Alphabet { LiteralLength, Distance, CodeLength };

inline constexpr unsigned kLiteralLengthRoot = 10;
inline constexpr unsigned kDistanceRoot = 8;
inline constexpr unsigned kCodeLengthRoot = 7;

// Room for the root level and every sub-table a complete code can need: a sub-table of 2^k
// entries holds at least k + 1 codes, so sub-tables take at most 16/3 entries per code for the
// literal/length code (k <= 5) and 16 per code for the distance code (k <= 7).
inline constexpr std::size_t kLiteralLengthEntries = (1u << kLiteralLengthRoot) + 288 * 16 / 3;
inline constexpr std::size_t kDistanceEntries = (1u << kDistanceRoot) + 32 * 16;
inline constexpr std::size_t kCodeLengthEntries = 1u << kCodeLengthRoot;

// Fills `table` from the code lengths (0 to 15, one per symbol in symbol order). False when the
// lengths do not form a usable code: over-subscribed, or incomplete except for a literal/length
// or distance code of at most one bit (a single code, or none).
bool build(Alphabet alphabet, std::span<const std::uint8_t> lengths, std::span<Code> table);

}  // namespace kavrin_zip::huffman
