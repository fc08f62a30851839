#include "kavrin_model/contract/cost_profile.hpp"

#include <array>

namespace kavrin_model::contract {
namespace {

// The UTF-8 forms of the White_Space characters outside ASCII (Unicode 15.0, unchanged since
// 6.3): U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr std::array<std::string_view, 19> kWideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// The length of the white-space character at the start of a non-empty `rest`, or 0.
std::size_t white_space_at(std::string_view rest) {
  const char c = rest.front();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view w : kWideWhiteSpace) {
    if (rest.starts_with(w)) return w.size();
  }
  return 0;
}

}  // namespace

bool has_non_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = white_space_at(text);
    if (n == 0) return true;
    text.remove_prefix(n);
  }
  return false;
}

}  // namespace kavrin_model::contract
