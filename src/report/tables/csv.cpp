/*
 * Writes one sheet of a report as CSV text that begins with a UTF-8 byte order mark and ends its
 * lines in CR LF. csv() finds the sheet, writes the header line and then the rows; csv_cell()
 * writes one cell. Text from cells and header alike goes through text_field(), which picks the
 * plain, quoted or guarded form.
 */
#include <array>
#include <cmath>

#include "fetch_ahead.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

// The text must not be empty, since front() is read unchecked; text_field() returns before that.
// Numbers don't come here, so the number -5 stays bare while the text "-5 mm" is guarded.
bool needs_guard(std::string_view text) {
  switch (text.front()) {
    case '+': case '-': case '=': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

// The bytes that make a field quoted wherever they stand.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\n\r\",;")) table[c] = true;
  return table;
}();

bool needs_quotes(std::string_view text) {
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (const char c : text) {
    // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
    if (kQuoted[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// The text between quotes, each quote doubled; runs without quotes are copied at once.
void quoted(std::string& out, std::string_view text, bool guard) {
  out += guard ? "\"'" : "\"";
  // For a"b the first turn copies a" and adds a second quote; the b left over is appended after
  // the loop.
  for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    out.append(text.data(), quote + 1);
    out += '"';
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out += '"';
}

void text_field(std::string& out, std::string_view text) {
  if (text.empty()) return;
  if (needs_guard(text)) quoted(out, text, true);
  else if (needs_quotes(text)) quoted(out, text, false);
  else out += text;
}

}  // namespace

void csv_cell(const model::Cell& cell, std::string& out) {
  if (const std::string* text = cell.text()) text_field(out, *text);
  else if (const double* number = cell.number(); number && std::isfinite(*number))
    kavrin_model::json::write_plain(out, *number);
}

model::ReportResult<std::string> csv(const model::Report& report, std::string_view table) {
  const model::Sheet* sheet = report.sheet(table);
  if (sheet == nullptr) return kavrin_model::fail(model::ReportError::write("no table " + std::string(table)));
  std::string out = "\xEF\xBB\xBF";
  const std::size_t columns = sheet->header.size();
  for (std::size_t i = 0; i < columns; ++i) {
    if (i > 0) out += ',';
    text_field(out, sheet->header[i]);
  }
  // The two closing fields, the same on every line.
  std::string completeness = ",";
  text_field(completeness, report.completeness_text);
  completeness += ',';
  text_field(completeness, report.scope);
  completeness += "\r\n";
  out += ',';
  text_field(out, report.completeness_label);
  out += ',';
  text_field(out, report.scope_label);
  out += "\r\n";
  const std::size_t rows = sheet->rows.size();
  for (std::size_t r = 0; r < rows; ++r) {
    // Room for the whole text as the first rows foretell it, instead of growing it step by step.
    constexpr std::size_t kSample = 64;
    // With 6400 bytes after 64 rows and 1000 rows in all, this reserves 100 * 1000 plus an eighth,
    // 112500 bytes. Sheets of 64 rows or fewer never get here.
    if (r == kSample) out.reserve(out.size() / kSample * rows + out.size() / kSample * rows / 8);
    fetch_ahead(sheet->rows, r);
    const auto& row = sheet->rows[r];
    for (std::size_t i = 0; i < columns; ++i) {
      if (i > 0) out += ',';
      // A short row still gets its separators and cells beyond the header are dropped, so the
      // lines all have the same number of fields.
      if (i < row.size()) csv_cell(row[i], out);
    }
    out += completeness;
  }
  return out;
}

}  // namespace kavrin_report::tables
