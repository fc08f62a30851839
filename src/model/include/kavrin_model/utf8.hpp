#pragma once
// UTF-8: reading one code point with the replacement rule of the Encoding Standard, and writing
// one. Every reader and writer of text in the project uses these.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrin_model {

// One code point read from UTF-8, the number of bytes it took, and whether they were
// well-formed.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
  bool valid = true;
};

// Reads the code point at the start of the non-empty `utf8`. An ill-formed sequence (overlong,
// surrogate, above U+10FFFF, cut short) reads as U+FFFD, not valid, over its maximal subpart:
// the lead byte and the continuation bytes that fit it, at least one byte, so that reading on
// from there replaces each malformed sequence once.
Utf8Char read_utf8(std::string_view utf8);

// True when every byte of `text` belongs to a well-formed UTF-8 sequence.
bool valid_utf8(std::string_view text);

// The text of `bytes` with each ill-formed sequence replaced by U+FFFD, as read_utf8 reads it.
std::string lossy_utf8(std::string_view bytes);

// Appends `code_point` (a scalar value: not a surrogate, at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace kavrin_model
