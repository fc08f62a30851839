#pragma once
// The DXF reader's one failure value: where it failed and why.

#include <cstdint>

namespace kavrin_io_dxf {

// The underlying byte is the position.
enum class ReadErrorKind : std::uint8_t {
  Truncated,     // the input ends where more is needed
  BadCode,       // a group code that cannot be read
  BadNumber,     // a value that must be a number and is not
  BadStructure,  // sections, tables, blocks or entity sequences framed wrongly
  MissingGroup,  // a group that a record requires is absent
};

// In a text file the line is 1-based; in a binary file it is a byte offset. Both are clamped to
// 4294967295.
struct ReadError {
  std::uint32_t line = 0;
  ReadErrorKind kind = ReadErrorKind::Truncated;
  bool operator==(const ReadError&) const = default;
};

}  // namespace kavrin_io_dxf
