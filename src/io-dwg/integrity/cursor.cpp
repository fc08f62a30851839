/*
 * Reads numbers from a byte view through take(), which checks the bytes left before it advances.
 * The modular readers run on a copy of the cursor and assign it back only after the last byte, so
 * a read that fails halfway leaves the position where it was.
 */
#include "kavrin_io_dwg/integrity/cursor.hpp"

#include "kavrin_model/result.hpp"

namespace kavrin_io_dwg::integrity {

std::string_view Cursor::since(std::uint64_t start) const {
  // The constructor accepts a position past the end, so both bounds are tested before the casts to
  // size_t can narrow them.
  if (start > position_ || position_ > bytes_.size())
    kavrin_model::fatal("cursor range outside its bytes");
  return bytes_.substr(static_cast<std::size_t>(start),
                       static_cast<std::size_t>(position_ - start));
}

std::optional<std::string_view> Cursor::take(std::uint64_t count) {
  // Comparing with the bytes left avoids position_ + count, which could wrap for a huge count; the
  // first test keeps the subtraction from going below zero.
  if (position_ > bytes_.size() || count > bytes_.size() - position_) return std::nullopt;
  const std::string_view out =
      bytes_.substr(static_cast<std::size_t>(position_), static_cast<std::size_t>(count));
  position_ += count;
  return out;
}

namespace {

// The little-endian number in `bytes`, whose size is at most 8.
std::uint64_t little_endian(std::string_view bytes) {
  std::uint64_t value = 0;
  // Runs from the last byte down, so 01 02 gives 0x02 and then 0x0201.
  for (std::size_t i = bytes.size(); i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

std::optional<std::uint8_t> Cursor::u8() {
  const auto bytes = take(1);
  if (!bytes) return std::nullopt;
  return static_cast<std::uint8_t>((*bytes)[0]);
}

std::optional<std::uint16_t> Cursor::u16() {
  const auto bytes = take(2);
  if (!bytes) return std::nullopt;
  return static_cast<std::uint16_t>(little_endian(*bytes));
}

std::optional<std::uint16_t> Cursor::u16_be() {
  const auto bytes = take(2);
  if (!bytes) return std::nullopt;
  // Without the unsigned casts a byte from 0x80 up could be sign-extended and spoil the upper
  // bits.
  return static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) << 8 |
                                    static_cast<unsigned char>((*bytes)[1]));
}

std::optional<std::uint32_t> Cursor::u32() {
  const auto bytes = take(4);
  if (!bytes) return std::nullopt;
  return static_cast<std::uint32_t>(little_endian(*bytes));
}

std::optional<std::uint64_t> Cursor::u64() {
  const auto bytes = take(8);
  if (!bytes) return std::nullopt;
  return little_endian(*bytes);
}

std::optional<std::uint64_t> Cursor::modular_char() {
  Cursor ahead = *this;
  std::uint64_t value = 0;
  // Eight bytes of 7 bits fill 56 bits. For 82 24 the value is 2 + (0x24 << 7) = 0x1202. An eighth
  // byte that still has bit 7 set fails the read.
  for (int shift = 0; shift < 56; shift += 7) {
    const auto byte = ahead.u8();
    if (!byte) return std::nullopt;
    value |= std::uint64_t{*byte & 0x7Fu} << shift;
    if ((*byte & 0x80) == 0) {
      *this = ahead;
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> Cursor::signed_modular_char() {
  Cursor ahead = *this;
  std::uint64_t magnitude = 0;
  for (int shift = 0; shift < 56; shift += 7) {
    const auto byte = ahead.u8();
    if (!byte) return std::nullopt;
    // Only the last byte carries the sign, so bit 6 of earlier bytes is magnitude: 81 41 gives 1 +
    // (1 << 7) = 129, negated to -129.
    if (*byte & 0x80) {
      magnitude |= std::uint64_t{*byte & 0x7Fu} << shift;
      continue;
    }
    magnitude |= std::uint64_t{*byte & 0x3Fu} << shift;  // at most 55 bits
    *this = ahead;
    const auto value = static_cast<std::int64_t>(magnitude);
    return (*byte & 0x40) ? -value : value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Cursor::modular_short() {
  Cursor ahead = *this;
  std::uint64_t value = 0;
  // Three words give at most 45 bits; 00 80 01 00 is 0x8000 and 0x0001, so 0 + (1 << 15) = 0x8000.
  for (int shift = 0; shift < 45; shift += 15) {
    const auto word = ahead.u16();
    if (!word) return std::nullopt;
    value |= std::uint64_t{*word & 0x7FFFu} << shift;
    if ((*word & 0x8000) == 0) {
      *this = ahead;
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace kavrin_io_dwg::integrity
