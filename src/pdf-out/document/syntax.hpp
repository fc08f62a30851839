#pragma once
// The pieces of PDF syntax the writer emits: numbers, strings and hexadecimal codes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin_pdf_out::syntax {

// The shortest digits that read back as the same 32-bit value, positional (PDF has no exponent
// form), never "-0". The value must be finite.
void number(std::string& out, float value);
// The same into a buffer with room for kNumberLength characters; answers the end of the text.
inline constexpr std::size_t kNumberLength = 360;
char* number(char* out, float value);

// A text string: literal when it is printable ASCII, else UTF-16BE with a byte-order mark.
void text_string(std::string& out, std::string_view utf8);

// `value` as `digits` upper-case hexadecimal digits.
void hex(std::string& out, std::uint32_t value, int digits);

}  // namespace kavrin_pdf_out::syntax
