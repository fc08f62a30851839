#pragma once
// The Reed–Solomon codes of the 2007 container: codewords of 255 bytes over GF(256), the data
// bytes first and the parity after them, as coefficients of x^0, x^1, …; the codewords of a page
// are interleaved byte by byte. The system pages (file header, page map, section map) and the
// data pages use different fields and parity lengths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_io_dwg::format {

struct RsCode {
  std::uint16_t field;  // the field's reducing polynomial, bit 8 included
  unsigned parity;      // parity bytes per codeword; the roots are α^1 … α^parity

  std::size_t data_bytes() const { return 255 - parity; }
};

inline constexpr RsCode kSystemCode{0x169, 16};  // (255, 239)
inline constexpr RsCode kDataCode{0x11D, 4};     // (255, 251)

// The data bytes of `blocks` interleaved codewords at the start of `coded`, or nothing when
// `coded` is shorter than they are or a codeword's syndromes are not all zero. Errors are
// detected, never corrected.
std::optional<std::string> rs_decode(std::string_view coded, std::size_t blocks, RsCode code);

// `data`, padded with zeros to `blocks` codewords, coded and interleaved: 255 × `blocks` bytes.
std::string rs_encode(std::string_view data, std::size_t blocks, RsCode code);

}  // namespace kavrin_io_dwg::format
