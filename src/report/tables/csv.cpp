#include <cmath>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

bool needs_guard(std::string_view text) {
  switch (text.front()) {
    case '+': case '-': case '=': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

// One pass over the bytes (find_first_of would search the five bytes once per byte).
bool needs_quotes(std::string_view text) {
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '"' || c == ',' || c == ';') return true;
  }
  return false;
}

void quoted(std::string& out, std::string_view text, bool guard) {
  out += guard ? "\"'" : "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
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
  for (const auto& row : sheet->rows) {
    for (std::size_t i = 0; i < columns; ++i) {
      if (i > 0) out += ',';
      if (i < row.size()) csv_cell(row[i], out);
    }
    out += completeness;
  }
  return out;
}

}  // namespace kavrin_report::tables
