/*
 * Picks the kind of table from the file name and reads its bytes into sheets. Workbooks go to
 * their own reader; text passes through decoding, delimiter detection and splitting, in that
 * order, since each step works on the result of the one before.
 */
#include "kavrin_engine/table/table.hpp"
#include "kavrin_engine/table/text_table.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::table {

std::optional<Kind> kind(std::string_view name) {
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  std::string_view n = lower;
  if (n.ends_with(".xlsx") || n.ends_with(".xlsm")) return Kind::Workbook;
  if (n.ends_with(".tsv")) return Kind::TabSeparated;
  if (n.ends_with(".csv") || n.ends_with(".txt")) return Kind::Delimited;
  return std::nullopt;
}

kavrin_model::Result<Content, ReadError> read(Kind kind, std::string_view bytes) {
  if (kind == Kind::Workbook) return workbook(bytes);
  Decoded decoded = decode(bytes);
  // The content decides and `kind` is not consulted, so a .tsv file whose fields are split by
  // semicolons is read as such and reported as Csv.
  char delimiter = delimiter_of(decoded.text);
  KAVRIN_TRY_ASSIGN(sheet, delimited(decoded.text, delimiter));
  Content content;
  content.sheets.push_back(std::move(sheet));
  content.encoding = std::string(decoded.encoding);
  content.delimiter = delimiter;
  content.format = delimiter == '\t' ? TableFormat::Tsv : TableFormat::Csv;
  return content;
}

}  // namespace kavrin_engine::table
