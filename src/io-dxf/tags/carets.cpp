/*
 * Resolves caret pairs in one pass from left to right, so a caret that was just produced is not
 * read again as the start of another pair.
 */
#include "carets.hpp"

namespace kavrin_io_dxf::tags {

std::string decode_carets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '^' && next == ' ') {
      out += '^';
      ++i;
    } else if (text[i] == '^' && next >= '@' && next <= '_') {
      // "J" is 0x4A and "@" 0x40, so "^J" gives 0x0A.
      out += static_cast<char>(next - '@');
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kavrin_io_dxf::tags
