#pragma once
// Caret notation, the form in which a text DXF file writes control characters in its values:
// "^@" to "^_" stand for the characters 0x00 to 0x1F ("^J" a line feed, "^I" a tab) and "^ "
// for a caret. A binary file holds the characters themselves.

#include <string>
#include <string_view>

namespace kavrin_io_dxf::tags {

// The text with each caret pair replaced by the character it stands for; a caret before any
// other character, or at the end, stays as it is.
std::string decode_carets(std::string_view text);

}  // namespace kavrin_io_dxf::tags
