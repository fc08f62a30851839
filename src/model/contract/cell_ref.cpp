/*
 * Checks and builds cell references such as AB3, and converts between column numbers from 0 and
 * column letters. Both ways of making a CellRef end in from_text, so its pattern check covers
 * built references too.
 */
#include "kavrin_model/contract/cell_ref.hpp"

#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin_model::contract {
namespace {

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_cell_ref(std::string_view text) {
  std::size_t letters = 0;
  while (letters < text.size() && is_capital(text[letters])) ++letters;
  // The order matters: the size test keeps text[letters] in range. A leading 0 is refused, which
  // rules out row 0 and forms like AB01.
  if (letters == 0 || letters == text.size() || text[letters] == '0') return false;
  for (std::size_t i = letters; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
  }
  return true;
}

}  // namespace

Result<CellRef, std::string> CellRef::from_text(std::string text) {
  if (!is_cell_ref(text)) return fail("not a cell reference: " + json::quoted(text));
  return CellRef(std::move(text));
}

Result<CellRef, std::string> CellRef::at(std::uint32_t column, std::uint32_t row) {
  std::string text = column_letters(column);
  json::write_u64(text, row);
  return from_text(std::move(text));
}

std::string CellRef::column_letters(std::uint32_t column) {
  std::string letters;
  // Letters have no zero digit, hence the n - 1. Column 27 starts as n = 28: 27 % 26 gives B, then
  // n = 1 gives A, so AB. The 64-bit n lets UINT32_MAX + 1 fit.
  for (std::uint64_t n = std::uint64_t{column} + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

std::optional<std::uint32_t> CellRef::column_index(std::string_view letters) {
  if (letters.empty()) return std::nullopt;
  std::uint64_t n = 0;  // the column counted from 1
  for (char c : letters) {
    if (!is_capital(c)) return std::nullopt;
    n = n * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    // Checked at each letter, so a long text stops before n can overflow.
    if (n > std::uint64_t{UINT32_MAX} + 1) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n - 1);
}

bool CellRef::is_column_name(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return false;
  for (char c : letters) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace kavrin_model::contract
