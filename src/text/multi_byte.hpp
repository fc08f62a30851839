#pragma once
// The decoders of the East Asian multi-byte encodings and what all decoders share.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrin_text::detail {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

inline unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// Appends the run of ASCII bytes that starts at `i` and moves `i` past it.
inline void copy_ascii(std::string& out, std::string_view bytes, std::size_t& i) {
  const std::size_t start = i;
  while (i < bytes.size() && byte_at(bytes, i) < 0x80) ++i;
  out.append(bytes.data() + start, i - start);
}

// Each appends the UTF-8 decoding of `bytes` to `out`.
void decode_shift_jis(std::string& out, std::string_view bytes);
void decode_gb18030(std::string& out, std::string_view bytes);
void decode_euc_kr(std::string& out, std::string_view bytes);
void decode_big5(std::string& out, std::string_view bytes);

}  // namespace kavrin_text::detail
