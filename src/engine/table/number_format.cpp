/*
 * Decides whether a workbook's number format shows a date or time, either from its built-in id or
 * by scanning its format code once from left to right.
 */
#include "number_format.hpp"

#include <algorithm>

namespace kavrin_engine::table::xlsx {

bool is_builtin_date_format(std::uint64_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

bool is_date_format(std::string_view code) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = lower(code[i]);
    if (c == '"') {
      // With no closing quote the rest of the code is literal text, so no date letter can follow.
      std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Together with the loop's own step this passes two characters, so the d in \d is not taken
      // for a day.
      ++i;  // an escaped, padding or fill character
    } else if (c == '[') {
      std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      std::string_view inside = code.substr(i + 1, close - i - 1);
      char first = inside.empty() ? '\0' : lower(inside[0]);
      // The whole section must repeat one letter: [hh] is elapsed time, while [mag] starts with m
      // but fails at a. An empty section fails on `first`.
      bool elapsed =
          (first == 'h' || first == 'm' || first == 's') &&
          std::all_of(inside.begin(), inside.end(), [&](char x) { return lower(x) == first; });
      if (elapsed) return true;
      i = close;  // a colour, a condition or a locale
    } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
      return true;
    }
  }
  return false;
}

}  // namespace kavrin_engine::table::xlsx
