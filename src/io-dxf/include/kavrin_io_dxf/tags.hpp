#pragma once
// Decoded DXF groups.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_io_dxf::tags {

// One decoded group. The value is a view: into the bytes being read, into the pairs given to
// read_groups, or into storage that the reader keeps while it interprets the groups.
struct Tag {
  std::string_view value;
  std::int32_t code = 0;
  std::uint32_t line = 0;  // text: the line of the code; binary: the code's byte offset
  // The real that a binary group holds. Groups that are only passed through keep it without
  // its text (the value is then empty); the text, when formatted, reads back to it exactly.
  std::optional<double> number;
};

// The text with every "\U+" and four hexadecimal digits replaced by that character (a "+" may
// stand for the first digit); an escape that does not read, or names a surrogate, stays as it is.
std::string unescape(std::string_view text);

}  // namespace kavrin_io_dxf::tags
