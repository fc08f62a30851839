#pragma once
// The quick reading of a plain decimal in JSON text, shared by the text reader's number lists and
// by callers that read a run of records of one fixed form themselves.

#include <cstdint>

#include "fast_float/fast_float.h"

namespace kavrin_model::json::quick {

// The next element at p when it is a plain decimal (at most 19 digits, no exponent) preceded by
// its comma unless it is the first: read, with p past it. Anything else leaves p alone for the
// element-wise reading. Up to 2^53 with at most 22 fraction digits, w / 10^f is the correctly
// rounded value, as the full conversion gives it; integers convert as as_f64 converts them.
// Kept inline in every caller: out of line, the call costs the number lists a tenth of their time.
[[gnu::always_inline]] inline bool f64(const char*& at, const char* end, bool first, double& value) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = at;
  auto space = [&] {
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  };
  auto digit = [&] { return p != end && *p >= '0' && *p <= '9'; };
  space();
  if (!first) {
    if (p == end || *p != ',') return false;
    ++p;
    space();
  }
  const char* const token = p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (!digit()) return false;
  std::uint64_t w = 0;
  int count = 0, fraction = 0;
  auto take = [&] {
    for (; digit(); ++p, ++count) {
      if (count == 19) return false;
      w = w * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return true;
  };
  if (*p == '0') {
    ++p;
    if (digit()) return false;
  } else if (!take()) {
    return false;
  }
  if (p != end && *p == '.') {
    ++p;
    const char* const from = p;
    if (!digit() || !take()) return false;
    fraction = static_cast<int>(p - from);
  }
  if (p != end && (*p == 'e' || *p == 'E')) return false;
  if (fraction == 0) {
    value = static_cast<double>(w);
    if (negative) value = -value;
  } else if (w <= (std::uint64_t{1} << 53) && fraction <= 22) {
    value = static_cast<double>(w) / kTens[fraction];
    if (negative) value = -value;
  } else {
    fast_float::from_chars(token, p, value);
  }
  at = p;
  return true;
}

}  // namespace kavrin_model::json::quick
