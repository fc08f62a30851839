#pragma once
// The three checksums of DWG files.

#include <cstdint>
#include <string_view>

namespace kavrin_io_dwg::format {

// Reflected CRC-16 of polynomial 0x8005 without final XOR (R13 to 2000), from `seed`.
std::uint16_t crc16(std::uint16_t seed, std::string_view bytes);

// The standard CRC-32 (reflected 0xEDB88320, initial value and final XOR 0xFFFFFFFF).
std::uint32_t crc32(std::string_view bytes);

// The pages' checksum of the 2004 family: Adler-32's two sums modulo 65521, continued from
// `seed` (sum1 its low, sum2 its high 16 bits) instead of starting from 1.
std::uint32_t page_checksum(std::uint32_t seed, std::string_view bytes);

}  // namespace kavrin_io_dwg::format
