#pragma once
// Bytes written as a string of bits, for hand-made bit streams in the tests.

#include <string>
#include <string_view>

namespace kavrin_dwg::testing {

// The bytes of a string of '0' and '1' (blanks ignored), most significant bit first, padded
// with zeros to whole bytes.
inline std::string from_bits(std::string_view text) {
  std::string bytes;
  int count = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (count % 8 == 0) bytes += '\0';
    if (c == '1') bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (count % 8)));
    ++count;
  }
  return bytes;
}

}  // namespace kavrin_dwg::testing
