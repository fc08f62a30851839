#pragma once
// The report model as files without pictures: one table as CSV, the whole model as an XLSX
// workbook, and the JSON report document.

#include <string>
#include <string_view>

#include "kavrin_report/model/error.hpp"
#include "kavrin_report/model/input.hpp"
#include "kavrin_report/model/report.hpp"

namespace kavrin_report::tables {

// The table of that exact name as CSV: a byte-order mark, the header line with the two closing
// columns (completeness and scope), then one line per row, every line ending in CR LF. An
// unknown name is the write error "no table " + the name.
model::ReportResult<std::string> csv(const model::Report& report, std::string_view table);

// Appends one cell as a CSV field: numbers in the plain shortest form (nothing when not finite),
// texts unchanged unless they need quotes, with a leading apostrophe when they start like a
// spreadsheet formula.
void csv_cell(const model::Cell& cell, std::string& out);

// The workbook: one worksheet per table, each with a title row stating the scope, a bold header
// row, the rows, the first two rows frozen and every column as wide as its content. A table of
// more rows than a worksheet holds is the write error "table too large for a workbook: " + its
// name.
model::ReportResult<std::string> xlsx(const model::Report& report);

// The worksheet text of one table, as xlsx packs it. `title` is the text of cell A1 and
// `title_style` its cell format.
std::string sheet_xml(const model::Sheet& sheet, std::string_view title, int title_style);

// The JSON report document "kavrin.report": settings, scope, the result as reported and every
// table, pretty-printed with keys in byte order and a final line feed.
model::ReportResult<std::string> json(const model::Input& input, const model::Report& report);

}  // namespace kavrin_report::tables
