#pragma once
// A spreadsheet cell reference, as a table-cell source reference holds it, and the spreadsheet's
// column letters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// One or more capital letters A to Z (the column) followed by a row number from 1 without a
// leading zero, such as "B12" or "XFD1048576". Nothing else: no "$", sheet name, space or small
// letter; no upper limit on either part. Holds the text it was made from, unchanged.
class CellRef {
 public:
  // The text itself, or "not a cell reference: " followed by the text in quoted form.
  static Result<CellRef, std::string> from_text(std::string text);
  // The cell of the column counted from 0 and the row counted from 1; row 0 is refused.
  static Result<CellRef, std::string> at(std::uint32_t column, std::uint32_t row);

  // The letters of the column counted from 0: A for 0, Z for 25, AA for 26, ZZ for 701, AAA for
  // 702 (base 26 with the digits A to Z and no zero).
  static std::string column_letters(std::uint32_t column);
  // The column counted from 0 that the letters name; none for a text that is not one or more
  // capital letters, or beyond 32 bits.
  static std::optional<std::uint32_t> column_index(std::string_view letters);

  // One to three capital letters A to Z: how table settings and readings name a column.
  static bool is_column_name(std::string_view letters);

  // An empty placeholder; records are default-constructed before their members are read.
  CellRef() = default;

  const std::string& text() const { return text_; }
  bool operator==(const CellRef&) const = default;

 private:
  explicit CellRef(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace kavrin_model::contract
