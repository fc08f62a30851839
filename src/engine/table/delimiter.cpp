#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "kavrin_engine/table/text_table.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::table {

namespace {

// Occurrences of `delimiter` outside double quotes: in the pieces between quotes at even
// positions. A doubled quote opens and closes an empty piece, so it changes nothing.
std::uint64_t count_outside_quotes(std::string_view line, char delimiter) {
  std::uint64_t count = 0;
  bool outside = true;
  for (char c : line) {
    if (c == '"') {
      outside = !outside;
    } else if (outside && c == delimiter) {
      ++count;
    }
  }
  return count;
}

// The largest count × lines over the distinct non-zero counts.
std::uint64_t score(const std::vector<std::string_view>& lines, char delimiter) {
  std::map<std::uint64_t, std::uint64_t> lines_by_count;
  for (std::string_view line : lines) {
    if (std::uint64_t count = count_outside_quotes(line, delimiter)) ++lines_by_count[count];
  }
  std::uint64_t best = 0;
  for (auto [count, lines_with_it] : lines_by_count) best = std::max(best, count * lines_with_it);
  return best;
}

}  // namespace

char delimiter_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < delimiter_lines) {
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!kavrin_text::trim_white_space(line).empty()) lines.push_back(line);
  }
  std::uint64_t semicolon = score(lines, ';');
  std::uint64_t tab = score(lines, '\t');
  std::uint64_t comma = score(lines, ',');
  if (comma > semicolon && comma > tab) return ',';
  if (tab > semicolon) return '\t';
  return ';';
}

}  // namespace kavrin_engine::table
