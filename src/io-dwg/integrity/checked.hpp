#pragma once
// Sums that report overflow instead of wrapping: every running sum read from a file uses them.

#include <optional>

namespace kavrin_io_dwg::integrity {

template <class T>
std::optional<T> checked_add(T a, T b) {
  T sum;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

}  // namespace kavrin_io_dwg::integrity
