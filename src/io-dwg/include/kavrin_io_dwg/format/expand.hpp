#pragma once
// The LZ77 variant that compresses the system pages of the 2004 family.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_io_dwg::format {

// The data that `compressed` expands to, or nothing when it is malformed, reads past its end,
// copies from before the start, or does not end (opcode 0x11) at exactly `size` bytes. The
// output never grows past `size`, so `size` bounds the memory.
std::optional<std::string> expand(std::string_view compressed, std::uint32_t size);

}  // namespace kavrin_io_dwg::format
