#pragma once
// A read position in a DWG file's bytes. Numbers are little-endian unless the name says "be".
// A read that would pass the end returns nothing and leaves the position unchanged.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrin_io_dwg::integrity {

class Cursor {
 public:
  // Positions are 64-bit so that addresses read from the file compare safely on 32-bit targets.
  explicit Cursor(std::string_view bytes, std::uint64_t position = 0)
      : bytes_(bytes), position_(position) {}

  std::uint64_t position() const { return position_; }
  // The bytes from `start` (at or before the position) to the position.
  std::string_view since(std::uint64_t start) const;

  std::optional<std::string_view> take(std::uint64_t count);
  std::optional<std::uint8_t> u8();
  std::optional<std::uint16_t> u16();
  std::optional<std::uint16_t> u16_be();
  std::optional<std::uint32_t> u32();
  std::optional<std::uint64_t> u64();

  // Bytes of 7 bits each, least significant first, bit 7 set while more follow; at most 8.
  std::optional<std::uint64_t> modular_char();
  // The same, but the last byte gives 6 bits and its bit 6 is the sign.
  std::optional<std::int64_t> signed_modular_char();
  // 16-bit words of 15 bits each, least significant first, bit 15 set while more follow; at
  // most 3.
  std::optional<std::uint64_t> modular_short();

 private:
  std::string_view bytes_;
  std::uint64_t position_;
};

}  // namespace kavrin_io_dwg::integrity
