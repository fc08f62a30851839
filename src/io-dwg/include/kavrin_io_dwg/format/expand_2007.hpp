#pragma once
// The LZ77 variant of the 2007 container: literal runs and back copies with their own opcodes,
// and literals stored in a shuffled byte order.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_io_dwg::format {

// The data that `compressed` expands to, or nothing when it reads past its end, copies from
// before the start, or does not come to exactly `size` bytes. The output never grows past
// `size`.
std::optional<std::string> expand_2007(std::string_view compressed, std::size_t size);

// The byte order of a literal run: out[i] = in[literal_source(length, i)].
std::size_t literal_source(std::size_t length, std::size_t i);

}  // namespace kavrin_io_dwg::format
