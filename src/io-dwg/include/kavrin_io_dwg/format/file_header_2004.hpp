#pragma once
// The file header of the 2004 family at 0x80, masked by a pseudo-random byte sequence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin_io_dwg::format {

inline constexpr std::uint64_t kFileHeaderAt = 0x80;
inline constexpr std::size_t kFileHeaderSize = 108;

// The header's bytes (as many of the 108 as the file holds) with the mask removed.
std::string unmasked_file_header(std::string_view file);

}  // namespace kavrin_io_dwg::format
