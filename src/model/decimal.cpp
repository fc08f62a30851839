/*
 * Turns decimal text, with one leading plus allowed, into a 64-bit number or nothing.
 */
#include "kavrin_model/decimal.hpp"

namespace kavrin_model {

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, which would wrap: after 1844674407370955161 a digit 5 still
    // fits, a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace kavrin_model
