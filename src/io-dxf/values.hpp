#pragma once
// Value texts: white space, ASCII tests and numbers.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace kavrin_io_dxf {

namespace word {
constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

inline std::uint64_t load(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

// The high bit of each byte of w that equals `byte` (and possibly of bytes above one that does).
constexpr std::uint64_t matches(std::uint64_t w, char byte) {
  const std::uint64_t x = w ^ (ones * static_cast<unsigned char>(byte));
  return (x - ones) & ~x & highs;
}

// The high bit of exactly the bytes of w that equal `byte`.
constexpr std::uint64_t exact_matches(std::uint64_t w, char byte) {
  constexpr std::uint64_t lows = ~highs;
  const std::uint64_t x = w ^ (ones * static_cast<unsigned char>(byte));
  return ~(((x & lows) + lows) | x | lows);
}
}  // namespace word

inline bool is_ascii(std::string_view bytes) {
  std::size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= bytes.size(); i += 8) any |= word::load(bytes.data() + i);
  for (; i < bytes.size(); ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & word::highs) == 0;
}

// What decoding a value has to look at: bytes of 0x80 and above, backslashes (escapes) and
// carets.
struct ValueBytes {
  bool ascii;
  bool backslash;
  bool caret;
};

inline ValueBytes classify(std::string_view bytes) {
  std::size_t i = 0;
  std::uint64_t any = 0;
  std::uint64_t backslashes = 0;
  std::uint64_t carets = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t w = word::load(bytes.data() + i);
    any |= w;
    backslashes |= word::matches(w, '\\');
    carets |= word::matches(w, '^');
  }
  for (; i < bytes.size(); ++i) {
    any |= static_cast<unsigned char>(bytes[i]);
    backslashes |= bytes[i] == '\\';
    carets |= bytes[i] == '^';
  }
  return {(any & word::highs) == 0, backslashes != 0, carets != 0};
}

// The first line feed in [from, end), or end.
inline const char* find_line_feed(const char* from, const char* end) {
  for (; end - from >= 8; from += 8) {
    // On a little-endian machine the lowest set bit marks the first match; elsewhere the bytes
    // are searched one by one.
    if (const std::uint64_t hit = word::matches(word::load(from), '\n')) {
      if constexpr (std::endian::native == std::endian::little)
        return from + std::countr_zero(hit) / 8;
      break;
    }
  }
  while (from < end && *from != '\n') ++from;
  return from;
}

// Without space, tab, line feed, form feed and carriage return at either end.
std::string_view trim_ascii(std::string_view text);

// Without Unicode white space at either end (the text is UTF-8).
std::string_view trim_white_space(std::string_view text);

inline std::string_view trim(std::string_view text) {
  // Most values have no white space around them.
  const auto plain = [](char c) { return c > ' ' && (c & 0x80) == 0; };
  if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
  return trim_white_space(text);
}

// Trimmed, an optional "+" or "-", decimal digits, within 32 bits.
std::optional<std::int32_t> parse_int32(std::string_view text);

// Trimmed, an optional "+" or "-", a decimal floating-point number that is finite; a value too
// small for a double reads as zero, one too large does not read.
std::optional<double> parse_real(std::string_view text);

}  // namespace kavrin_io_dxf
