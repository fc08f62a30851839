#pragma once
// The shortest decimal that reads back as a given double: the fewest digits, of those the one
// nearest the double, a tie going to the even digit: the same digits std::to_chars gives,
// found with one scaling by a power of ten and without its formatting overhead.

#include <cstdint>

namespace kavrin_model::json::detail {

struct Decimal {
  std::uint64_t digits = 0;  // no trailing zero unless the value is 0
  int exponent = 0;          // value = digits * 10^exponent
};

// For a finite positive double.
Decimal shortest_decimal(double value);

}  // namespace kavrin_model::json::detail
