#pragma once
// CRC-32 as ZIP archives carry it (reflected polynomial 0xEDB88320), portable and incremental.

#include <cstdint>
#include <string_view>

namespace kavrin_zip {

// The checksum of `bytes` continued from `crc`, the checksum of everything before them (0 at the
// start): crc32(b, crc32(a)) == crc32(a + b).
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace kavrin_zip
