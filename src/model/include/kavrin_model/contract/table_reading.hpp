#pragma once
// How a run read one table file of a delivery (a bill of materials as a workbook or a text
// table), and the spreadsheet letters that name its columns.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/contract/table_fields.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// csv: a text table named .csv or .txt; tsv: one named .tsv; xlsx: a workbook named .xlsx or
// .xlsm.
enum class TableFormat { Csv, Tsv, Xlsx };

constexpr auto json_names(TableFormat) {
  return std::array<std::string_view, 3>{"csv", "tsv", "xlsx"};
}

// One column the reading names; no field when the column stands for none.
struct ReadColumn {
  std::optional<TableField> field;
  std::string column;  // spreadsheet letters: A to Z, AA, AB, ...
  std::string header;  // the text of the column's heading cell

  static constexpr std::string_view json_name = "ReadColumn";
  static constexpr auto json_fields() {
    return std::tuple{json::field("field", &ReadColumn::field),
                      json::field("column", &ReadColumn::column),
                      json::field("header", &ReadColumn::header)};
  }
  bool operator==(const ReadColumn&) const = default;
};

struct TableReading {
  Side side = Side::A;
  std::string file;
  TableFormat format = TableFormat::Csv;
  std::optional<std::string> sheet;         // absent for a table without named sheets
  std::vector<std::string> sheets;          // the workbook's sheets, empty for a text table
  std::optional<std::uint32_t> header_row;  // counts from 1; absent when none was found
  std::optional<std::string> encoding;      // text tables: "utf-8", "utf-16", "windows-1252"
  std::optional<std::string> delimiter;     // text tables: ";", "," or "tab"
  DecimalSign decimal = DecimalSign::Point;
  std::vector<ReadColumn> columns;
  std::uint32_t rows = 0;
  std::uint32_t formula_cells = 0;  // cells read as the result the file stores for a formula
  bool macros = false;              // the workbook holds a VBA project (never run)
  bool used = false;                // the run used the table as a bill of materials

  static constexpr std::string_view json_name = "TableReading";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &TableReading::side),
                      json::field("file", &TableReading::file),
                      json::field("format", &TableReading::format),
                      json::field("sheet", &TableReading::sheet),
                      json::field("sheets", &TableReading::sheets),
                      json::field("header_row", &TableReading::header_row),
                      json::field("encoding", &TableReading::encoding),
                      json::field("delimiter", &TableReading::delimiter),
                      json::field("decimal", &TableReading::decimal),
                      json::field("columns", &TableReading::columns),
                      json::field("rows", &TableReading::rows),
                      json::field("formula_cells", &TableReading::formula_cells),
                      json::field("macros", &TableReading::macros),
                      json::field("used", &TableReading::used)};
  }
  bool operator==(const TableReading&) const = default;

  // The rule a stored reading keeps: a heading row, when given, counts from 1, and every column
  // is one to three capital letters A to Z. Nothing else is examined.
  bool names_rows_from_one_and_columns_by_letters() const;
};

}  // namespace kavrin_model::contract
