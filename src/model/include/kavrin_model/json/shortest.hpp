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

// The same for a float from 2^-10 up to below 2^20 whose shortest decimal is found by exact
// integer bounds alone: the fewest decimal places of a number inside the float's rounding
// interval, and of those the one nearest the float. Answers false, leaving `decimal` alone,
// outside that range, for a power of two (its interval is not symmetric) and when two nearest
// candidates tie; the caller then takes the general search.
bool shortest_fixed(float value, Decimal& decimal);

}  // namespace kavrin_model::json::detail
