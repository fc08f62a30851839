/*
 * Turns file names into comparable stems and rates how alike two names are. stem_into drops the
 * directory and the extension and keeps lower-cased letters and digits; numbers_into collects the
 * digit groups of such a stem, and stem_likeness compares both results. The _into forms refill a
 * buffer the caller supplies, and stem and numbers wrap them with a fresh one.
 */
#include <algorithm>

#include "kavrin_pairing/likeness.hpp"
#include "kavrin_text/unicode.hpp"
#include "prepared.hpp"

namespace kavrin_pairing {

std::string stem(std::string_view name) {
  std::string out;
  stem_into(out, name);
  return out;
}

void stem_into(std::string& out, std::string_view name) {
  // The directory goes first, so a dot in a directory name is never taken for the extension:
  // "v1.2/Part-007.DXF" becomes "part007". name must not view the buffer of out, which is cleared
  // while name is still being read.
  const std::size_t separator = name.find_last_of("/\\");
  std::string_view piece = separator == std::string_view::npos ? name : name.substr(separator + 1);
  if (const std::size_t dot = piece.rfind('.'); dot != std::string_view::npos) {
    piece = piece.substr(0, dot);
  }
  out.clear();
  while (!piece.empty()) {
    const auto byte = static_cast<unsigned char>(piece.front());
    if (byte < 0x80) {  // ASCII: letters and digits, lower-cased
      if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')) out += static_cast<char>(byte);
      if (byte >= 'A' && byte <= 'Z') out += static_cast<char>(byte - 'A' + 'a');
      piece.remove_prefix(1);
      continue;
    }
    const kavrin_text::Utf8Char c = kavrin_text::read_utf8(piece);
    if (kavrin_text::is_alphabetic(c.code_point) || kavrin_text::is_numeric(c.code_point)) {
      // One character at a time: each takes its own lower-case mapping, with no word context.
      kavrin_text::append_lower_full(out, piece.substr(0, c.length));
    }
    piece.remove_prefix(c.length);
  }
}

std::vector<std::string> numbers(std::string_view stem) {
  std::vector<std::string> groups;
  numbers_into(groups, stem);
  return groups;
}

void numbers_into(std::vector<std::string>& groups, std::string_view stem) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < stem.size()) {
    if (stem[i] < '0' || stem[i] > '9') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9') ++i;
    const std::string_view group = stem.substr(start, i - start);
    // "007" becomes "7" and "000" an empty string, which still counts as a group.
    const std::size_t first = group.find_first_not_of('0');
    const std::string_view digits = first == std::string_view::npos ? std::string_view{} : group.substr(first);
    if (count < groups.size()) {
      groups[count].assign(digits);
    } else {
      groups.emplace_back(digits);
    }
    ++count;
  }
  // Drops strings left over from a longer earlier call. Sorting makes the order in the name
  // irrelevant: "p2x10" and "p10x2" both give "10", "2".
  groups.resize(count);
  std::sort(groups.begin(), groups.end());
}

double stem_likeness(std::string_view stem_a, const std::vector<std::string>& groups_a,
                     std::string_view stem_b, const std::vector<std::string>& groups_b) {
  if (stem_a == stem_b) return 1.0;
  // "p12" and "r12" reach 0.5. Two stems without digits have equal, empty lists, which must not
  // count as a match.
  return !groups_a.empty() && groups_a == groups_b ? 0.5 : 0.0;
}

double name_likeness(std::string_view a, std::string_view b) {
  const std::string stem_a = stem(a);
  const std::string stem_b = stem(b);
  return stem_likeness(stem_a, numbers(stem_a), stem_b, numbers(stem_b));
}

}  // namespace kavrin_pairing
