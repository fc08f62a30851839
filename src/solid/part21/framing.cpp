#include "kavrin_solid/part21.hpp"

namespace kavrin_solid::part21 {

namespace {

// Tab, line feed, form feed, carriage return and space; not the vertical tab.
bool blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

Framing framing(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
  if (bytes.empty()) return Framing::NotStep;
  while (blank(bytes.back())) bytes.remove_suffix(1);
  constexpr std::string_view HEAD = "ISO-10303-21;";
  constexpr std::string_view END = "END-ISO-10303-21;";
  if (!bytes.starts_with(HEAD)) return Framing::NotStep;
  if (bytes.size() < END.size() || !bytes.ends_with(END)) return Framing::Truncated;
  return Framing::Framed;
}

}  // namespace kavrin_solid::part21
