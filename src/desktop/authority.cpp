/*
 * Decides whether a window may run a command, by looking up the command's grants and matching the
 * window's label against their patterns.
 */
#include "kavrin_desktop/authority.hpp"

#include <algorithm>
#include <type_traits>

namespace kavrin_desktop {

bool label_matches(std::string_view pattern, std::string_view label) {
  // Greedy match with one backtracking point: the last "*" seen.
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it: "*ab" on "aab"
      // fails at the second a, then succeeds from there.
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool CommandAuthority::allows(std::string_view command, std::string_view window_label,
                              bool local) const {
  // The binary search needs granted_ sorted by command.
  auto [first, last] = std::equal_range(
      granted_.begin(), granted_.end(), command, [](const auto& a, const auto& b) {
        // equal_range compares in both directions, grant with name and name with grant.
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Grant>) return a.command < b;
        else return a < b.command;
      });
  return std::any_of(first, last, [&](const Grant& grant) {
    return local && grant.local && label_matches(grant.windows, window_label);
  });
}

}  // namespace kavrin_desktop
