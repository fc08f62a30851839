/*
 * Turns text with inline codes into plain text. The multi-line reader resolves backslash codes and
 * drops grouping braces first, then hands its result to the reader of "%%" codes, which can also
 * be used alone. Codes that neither knows stay in the text as written.
 */
#include "kavrin_io_dxf/text.hpp"

#include <algorithm>

namespace kavrin_io_dxf::text {

std::string mtext(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '{' || c == '}') continue;
    // A backslash that ends the text has no code after it and is kept.
    if (c != '\\' || i + 1 == content.size()) {
      out += c;
      continue;
    }
    const char code = content[++i];
    // Where the code's argument ends: at the next ';', or with the text.
    const auto argument_end = [&] { return std::min(content.find(';', i + 1), content.size()); };
    switch (code) {
      // Alignment, colour, font, height, slant, tracking, width, paragraph settings.
      case 'A':
      case 'C':
      case 'F':
      case 'H':
      case 'Q':
      case 'T':
      case 'W':
      case 'c':
      case 'f':
      // Leaves i on the ';', which the loop then steps over; without one, the rest of the text is
      // dropped: "ab\W0.8" gives "ab".
      case 'p': i = argument_end(); break;
      // Strike-through, underline and overline switches.
      case 'K':
      case 'L':
      case 'O':
      case 'k':
      case 'l':
      case 'o': break;
      case 'P':
      case 'X': out += '\n'; break;
      // Stacked text: its parts are joined by a slash.
      case 'S': {
        const std::size_t end = argument_end();
        for (std::size_t k = i + 1; k < end; ++k)
          out += content[k] == '#' || content[k] == '^' ? '/' : content[k];
        i = end;
        break;
      }
      case '\\':
      case '{':
      case '}': out += code; break;
      case '~': out += "\u00A0"; break;
      default: out += '\\'; out += code;
    }
  }
  return plain(out);
}

std::string plain(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  std::size_t from = 0;
  for (std::size_t at = content.find("%%"); at != std::string_view::npos;
       at = content.find("%%", from)) {
    out.append(content, from, at - from);
    // The '\0' stands for text that ends right after "%%"; it falls to the default, so "50%%"
    // stays whole.
    char code = at + 2 < content.size() ? content[at + 2] : '\0';
    if (code >= 'A' && code <= 'Z') code = static_cast<char>(code - 'A' + 'a');
    from = at + 3;
    switch (code) {
      case '%': out += '%'; break;
      case 'c': out += "\u00D8"; break;
      case 'd': out += "\u00B0"; break;
      case 'p': out += "\u00B1"; break;
      case 'k':
      case 'o':
      case 'u': break;
      // Only the two signs are passed, so what follows is copied as ordinary text: "%%123" comes
      // out unchanged.
      default: out += "%%"; from = at + 2;
    }
  }
  out.append(content.substr(std::min(from, content.size())));
  return out;
}

}  // namespace kavrin_io_dxf::text
