/*
 * Decides whether a text has the form of a code, a version or a UTC time by scanning its bytes,
 * without converting numbers. The three rules plug into FormText, which is instantiated for them
 * here.
 */
#include "kavrin_model/contract/text_types.hpp"

#include <cstddef>


namespace kavrin_model::contract {
namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// Needs two or more segments joined by dots, each starting with a lowercase letter: "a.b" reaches
// 2 and passes, "a" stops at 1.
bool CodeForm::accepts(std::string_view text) {
  std::size_t segments = 0;
  bool segment_start = true;
  for (const unsigned char c : text) {
    if (c == '.') {
      if (segment_start) return false;
      segment_start = true;
    } else if (segment_start) {
      if (!is_lower(c)) return false;
      ++segments;
      segment_start = false;
    } else if (!is_lower(c) && !is_digit(c) && c != '_') {
      return false;
    }
  }
  // segment_start is still true for empty text and after a trailing dot.
  return !segment_start && segments >= 2;
}

bool VersionForm::accepts(std::string_view text) {
  int dots = 0;
  bool part_empty = true;
  for (const unsigned char c : text) {
    if (c == '.') {
      // Refuses a dot with no digit before it, and a third dot.
      if (part_empty || ++dots > 2) return false;
      part_empty = true;
    } else if (is_digit(c)) {
      part_empty = false;
    } else {
      return false;
    }
  }
  return dots == 2 && !part_empty;
}

bool UtcTimeForm::accepts(std::string_view text) {
  // Twenty is the 19-character shape plus the Z, which also keeps text[i] in range below.
  if (text.size() < 20 || text.back() != 'Z') return false;
  // "YYYY-MM-DDTHH:MM:SS": '#' marks a digit.
  constexpr std::string_view shape = "####-##-##T##:##:##";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (shape[i] == '#' ? !is_digit(c) : c != static_cast<unsigned char>(shape[i])) return false;
  }
  // Whatever stands between the shape and the final Z is not examined.
  return true;
}

template class FormText<CodeForm>;
template class FormText<VersionForm>;
template class FormText<UtcTimeForm>;

}  // namespace kavrin_model::contract
