#pragma once
// Value texts: white space, ASCII tests and numbers.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// carets. One byte of flags, so that it is handed on in a register.
struct ValueBytes {
  static constexpr std::uint8_t high = 1, backslash = 2, caret = 4;
  std::uint8_t found = 0;
  bool ascii() const { return (found & high) == 0; }
  bool backslashes() const { return (found & backslash) != 0; }
  bool carets() const { return (found & caret) != 0; }
};

inline ValueBytes flags(bool highs, bool backslashes, bool carets) {
  return {static_cast<std::uint8_t>((highs ? ValueBytes::high : 0) |
                                    (backslashes ? ValueBytes::backslash : 0) |
                                    (carets ? ValueBytes::caret : 0))};
}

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
  return flags((any & word::highs) != 0, backslashes != 0, carets != 0);
}

// Where a value ends (the first `Stop` byte in [from, end), or end: a line feed in a text file,
// a zero in a binary one) and what decoding its bytes has to look at.
struct ValueScan {
  const char* stop;
  ValueBytes bytes;
};

// Inlined into the scanners: a call would hand the result back through memory, byte by byte.
template <char Stop>
[[gnu::always_inline]] inline ValueScan scan_value(const char* from, const char* end) {
  std::uint8_t found = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while as many remain; the masks keep only the bytes before the stop.
  unsigned highs = 0, backslashes = 0, carets = 0;
  for (; end - from >= 16; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto mask = [v](char byte) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(byte))));
    };
    const unsigned stops = mask(Stop);
    const unsigned before = stops != 0 ? (stops & (0u - stops)) - 1 : 0xffffu;
    highs |= static_cast<unsigned>(_mm_movemask_epi8(v)) & before;
    backslashes |= mask('\\') & before;
    carets |= mask('^') & before;
    if (stops != 0)
      return {from + std::countr_zero(stops), flags(highs != 0, backslashes != 0, carets != 0)};
  }
  found = flags(highs != 0, backslashes != 0, carets != 0).found;
#endif
  const auto* stop = static_cast<const char*>(
      std::memchr(from, Stop, static_cast<std::size_t>(end - from)));
  if (stop == nullptr) stop = end;
  found |= classify({from, static_cast<std::size_t>(stop - from)}).found;
  return {stop, {found}};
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
// small for a double reads as zero, one too large does not read. The value comes back through
// `value`: an optional returned from a call is written flag by flag and read back whole, which
// stalls the caller.
bool read_real(std::string_view text, double& value);

}  // namespace kavrin_io_dxf
