#pragma once
// How one bill-of-materials table of a delivery is to be read, and the reader of a list of such
// settings given as a whole text (the command line's tables file).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/contract/table_fields.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// Assigns a field to the column named by its spreadsheet letters (A, ..., Z, AA, ...).
struct TableColumn {
  TableField field = TableField::Key;
  std::string column;

  static constexpr std::string_view json_name = "TableColumn";
  static constexpr auto json_fields() {
    return std::tuple{json::field("field", &TableColumn::field),
                      json::field("column", &TableColumn::column)};
  }
  bool operator==(const TableColumn&) const = default;
};

// The readers check no values: a heading row of 0, an undecided sign, column texts that are not
// letters and repeated assignments all pass them.
struct TableSetting {
  Side side = Side::A;
  std::string file;
  std::optional<std::string> sheet;
  std::optional<std::uint32_t> header_row;  // counts from 1
  std::optional<DecimalSign> decimal;
  std::vector<TableColumn> columns;
  bool sum_duplicates = false;

  static constexpr std::string_view json_name = "TableSetting";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &TableSetting::side),
                      json::field("file", &TableSetting::file),
                      json::field("sheet", &TableSetting::sheet),
                      json::field("header_row", &TableSetting::header_row),
                      json::field("decimal", &TableSetting::decimal),
                      json::field("columns", &TableSetting::columns),
                      json::field("sum_duplicates", &TableSetting::sum_duplicates)};
  }
  bool operator==(const TableSetting&) const = default;
};

// A whole text holding one JSON array of table settings and nothing but white space after it.
Result<std::vector<TableSetting>, json::Error> table_settings_from_text(std::string_view text);

}  // namespace kavrin_model::contract
