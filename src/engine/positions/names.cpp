/*
 * Cuts names into runs of text, each with the number after it, for ordering by value, and strips a
 * drawing's extension.
 */
#include "kavrin_engine/positions/names.hpp"

#include <limits>

namespace kavrin_engine {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

NaturalKey natural(std::string_view text) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  NaturalKey key;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    while (i < text.size() && !is_digit(text[i])) ++i;
    std::string run(text.substr(start, i - start));
    // The last element has the number 0, even after a digit: "a7" gives {"a", 7}, {"", 0}.
    if (i == text.size()) {
      key.emplace_back(std::move(run), 0);
      return key;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      const auto digit = static_cast<std::uint64_t>(text[i] - '0');
      // Tested before multiplying, as unsigned arithmetic would wrap to a small number; longer
      // digits stay at the maximum.
      value = value > (most - digit) / 10 ? most : value * 10 + digit;
    }
    key.emplace_back(std::move(run), value);
  }
}

std::string_view format_neutral(std::string_view name) {
  if (name.size() < 4) return name;
  std::string ending;
  for (char c : name.substr(name.size() - 4)) ending += ascii_lower(c);
  return ending == ".dxf" || ending == ".dwg" ? name.substr(0, name.size() - 4) : name;
}

}  // namespace kavrin_engine
