#pragma once
// The neutral grid of one table file of a delivery: a workbook (.xlsx, .xlsm) or a delimited
// text table (.csv, .tsv, .txt) read into sheets of rows of non-empty cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/contract/table_reading.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_engine::table {

using kavrin_model::contract::TableFormat;

// One cell as read.
struct Value {
  std::optional<double> number;  // a workbook's finite stored number; never for text tables
  std::string text;
  bool formula = false;  // the workbook cell carries a non-empty formula
  bool error = false;    // the workbook cell holds an error value such as #DIV/0!
  bool operator==(const Value&) const = default;
};

struct Cell {
  std::uint32_t column = 0;  // from 0
  Value value;
  bool operator==(const Cell&) const = default;
};

// A row with at least one kept cell; cells ascend by column, one per column.
struct Row {
  std::vector<Cell> cells;
  std::uint32_t number = 0;  // from 0: the sheet row of a workbook, the record of a text table
  bool operator==(const Row&) const = default;
};

struct Sheet {
  std::vector<Row> rows;            // ascending by number
  std::optional<std::string> name;  // absent for a text table
  bool operator==(const Sheet&) const = default;
};

struct Content {
  std::vector<Sheet> sheets;
  std::optional<std::string> encoding;  // text tables: "utf-16", "utf-8" or "windows-1252"
  std::optional<char> delimiter;        // text tables: ';', '\t' or ','
  bool macros = false;                  // the workbook holds a macro project
  TableFormat format = TableFormat::Csv;
};

// There is no partial result: a failed read gives only its reason.
enum class ReadError {
  Unreadable,  // damaged, or not what the file name says
  TooLarge,    // a size or cell limit was passed
};

// Delimited and TabSeparated are read alike; the order follows TableFormat's csv, tsv, xlsx.
enum class Kind { Delimited, TabSeparated, Workbook };

// Cells per file: every field of a text table, empty ones included; a workbook's kept cells.
inline constexpr std::uint64_t max_cells = 2'000'000;
// Both the summed declared sizes and the bytes actually inflated from a workbook's archive.
inline constexpr std::uint64_t max_workbook_bytes = 268'435'456;

// The kind a file name gives by its lower-cased ending; none when it names no table.
std::optional<Kind> kind(std::string_view name);

// Reads a workbook, or a text table of either delimited kind.
kavrin_model::Result<Content, ReadError> read(Kind kind, std::string_view bytes);

// The workbook path of `read`.
kavrin_model::Result<Content, ReadError> workbook(std::string_view bytes);

}  // namespace kavrin_engine::table
