#pragma once
// How a run orders and matches file names: the natural sort key, in which digit runs count by
// their value, and a drawing name without its format extension.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin_engine {

// Each element: a run of non-digits (possibly empty) and the value of the digit run after it;
// the text after the last digit run ends the key with number 0. Values saturate at 2^64 - 1 and
// leading zeros do not count. Keys compare element by element, text bytewise before number, a
// prefix before a longer key; no case folding.
using NaturalKey = std::vector<std::pair<std::string, std::uint64_t>>;

NaturalKey natural(std::string_view text);

// The name without a final ".dxf" or ".dwg" in any case; other names unchanged. A view of `name`.
std::string_view format_neutral(std::string_view name);

}  // namespace kavrin_engine
