/*
 * Reads big-endian integers and slices from a borrowed byte view, and writes such integers into
 * strings. Reads go through has and answer nullopt when they would pass the end; put16 and put32
 * append, while set16 and set32 overwrite bytes that must already exist.
 */
#pragma once
// Big-endian reads of font data, every one bounds-checked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_pdf_out::font {

// Holds only a view, so the font data must outlive it and the slices it hands out.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool has(std::size_t offset, std::size_t length) const {
    // Subtracting after the first test avoids offset + length, which could wrap around for huge
    // values and seem to fit.
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::optional<std::uint8_t> u8(std::size_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return static_cast<std::uint8_t>(data_[at]);
  }
  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1));
  }
  std::optional<std::int16_t> i16(std::size_t at) const {
    auto v = u16(at);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
  }
  std::optional<std::string_view> slice(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) return std::nullopt;
    return data_.substr(offset, length);
  }

 private:
  // Unchecked, so callers test has first. The unsigned cast stops a byte such as 0xFF from
  // spreading its sign bit into the higher bytes.
  std::uint32_t byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
  std::string_view data_;
};

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
inline void set16(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>(v >> 8 & 0xFF);
  out[at + 1] = static_cast<char>(v & 0xFF);
}
inline void set32(std::string& out, std::size_t at, std::uint32_t v) {
  set16(out, at, v >> 16);
  set16(out, at + 2, v & 0xFFFF);
}

// A table tag from its four characters.
constexpr std::uint32_t tag(std::string_view name) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Short names are padded with spaces and characters after the fourth are ignored; "cmap" gives
    // 0x636D6170.
    value = value << 8 | static_cast<unsigned char>(i < name.size() ? name[i] : ' ');
  }
  return value;
}

}  // namespace kavrin_pdf_out::font
