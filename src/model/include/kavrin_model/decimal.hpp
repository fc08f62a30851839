#pragma once
// Whole numbers written in decimal by outside files and settings.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrin_model {

// An optional "+" and at least one digit 0 to 9, nothing else, at most 2^64 - 1.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

}  // namespace kavrin_model
