#pragma once
// The quoted form of a refused text, as refusal messages show it.

#include <string>
#include <string_view>

namespace kavrin_model::json {

// Appends `text` between double quotes, escaping quotes, backslashes, NUL, tab, line feed and
// carriage return, and showing every control, private-use, non-blank white-space, grapheme
// extending, default-ignorable, format and unassigned character as \u{hex}. Bytes that are not
// UTF-8 are shown as \x{hex}.
void append_quoted(std::string& out, std::string_view text);

// Call it qualified (json::quoted) with a std::string argument: argument-dependent lookup would
// otherwise also find std::quoted, which wins.
std::string quoted(std::string_view text);

}  // namespace kavrin_model::json
