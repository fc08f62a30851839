#pragma once
// The steps of reading a delimited text table: bytes to text, the choice of the delimiter, and
// the split into records and fields.

#include <string>
#include <string_view>

#include "kavrin_engine/table/table.hpp"

namespace kavrin_engine::table {

// Lines examined for the delimiter: the first ones that are not blank.
inline constexpr std::size_t delimiter_lines = 20;

struct Decoded {
  std::string text;           // UTF-8
  std::string_view encoding;  // "utf-16", "utf-8" or "windows-1252"
};

// UTF-16 only behind its byte-order mark; then UTF-8 (with or without its mark); anything else
// is windows-1252. Never fails.
Decoded decode(std::string_view bytes);

// ';', '\t' or ',' by the counts outside double quotes in the first non-blank lines; ties go to
// ';' before '\t' before ','.
char delimiter_of(std::string_view text);

// Splits the text into records of fields and gives the sheet of its non-empty fields, or
// TooLarge once more than max_cells fields (empty ones included) have been read.
kavrin_model::Result<Sheet, ReadError> delimited(std::string_view text, char delimiter);

}  // namespace kavrin_engine::table
