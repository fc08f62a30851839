#pragma once
// Adler-32 (RFC 1950), portable and incremental.

#include <cstdint>
#include <string_view>

namespace kavrin_zip {

// The checksum of `bytes` continued from `adler`, the checksum of everything before them (1 at
// the start): adler32(b, adler32(a)) == adler32(a + b). Its low 16 bits are the first sum, the
// high 16 bits the second, both modulo 65521.
std::uint32_t adler32(std::string_view bytes, std::uint32_t adler = 1);

}  // namespace kavrin_zip
