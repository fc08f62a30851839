#pragma once
// A bill of materials read out of a table's grid: the sheet and header row, the column of each
// field, typed field values per data row, the table's decimal sign, and how the table was read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_engine/table/table.hpp"
#include "kavrin_model/contract/table_fields.hpp"

namespace kavrin_engine::bom {

using Field = kavrin_model::contract::TableField;
using kavrin_model::contract::DecimalSign;

// A field and the column (from 0) that holds it.
using Assignment = std::pair<Field, std::uint32_t>;

// The table settings of one file.
struct Settings {
  std::vector<Assignment> columns;  // fixed assignments, in the setting's order
  std::optional<std::string> sheet;
  std::optional<std::uint32_t> header_row;  // from 1
  std::optional<DecimalSign> decimal;
  bool sum_duplicates = false;
};

// A quantity or thickness in one row.
struct Number {
  enum class Kind {
    Number,      // `value` was read
    Ambiguous,   // a number whose decimal sign cannot be told
    Unreadable,  // an error value, not a number, or an empty formula result
    Empty,       // no cell, or a blank one without formula
    NoColumn,
  };
  Kind kind = Kind::NoColumn;
  double value = 0;
  bool operator==(const Number&) const = default;
};

// A text field in one row.
struct Text {
  enum class Kind {
    Text,        // `value`: the trimmed, non-empty cell text
    Unreadable,  // an error value, or a blank formula result
    Empty,
    NoColumn,
  };
  Kind kind = Kind::NoColumn;
  std::string value;
  bool operator==(const Text&) const = default;
};

struct Row {
  std::uint32_t number = 0;  // the table row, from 1
  std::string key;           // never empty
  Text part_number;          // NoColumn when the part number serves as the key
  Text file, unit, material, revision;
  Number quantity, thickness;
  std::vector<Field> formula_fields;       // fields whose cell carries a formula, each once
  std::vector<std::uint32_t> merged_rows;  // rows added into this one by summing
  bool operator==(const Row&) const = default;
};

struct Bom {
  std::vector<Row> rows;
  std::vector<Assignment> columns;  // the assignment used
  std::optional<std::string> sheet;

  // The cell name of `field` in table row `row` (from 1), such as D12; none when the field has
  // no column.
  std::optional<std::string> cell_ref(Field field, std::uint32_t row) const;
};

// A column of the header row, or an assigned column without a heading cell (empty header).
struct HeaderColumn {
  std::uint32_t column = 0;
  std::string header;
  std::optional<Field> field;
  bool operator==(const HeaderColumn&) const = default;
};

struct Reading {
  std::vector<std::string> sheets;    // the named sheets, in table order
  std::vector<HeaderColumn> columns;  // ascending by column
  std::optional<std::string> sheet;
  std::optional<std::uint32_t> header_row;  // from 1
  std::uint32_t rows = 0;                   // rows of the BOM, after summing
  std::uint32_t formula_cells = 0;          // assigned fields from formulas, before summing
  DecimalSign decimal = DecimalSign::Undecided;
};

struct Interpretation {
  Reading reading;
  std::optional<Bom> bom;  // absent without sheet, header row or key column
};

// Never fails: what could not be read shows in the records.
Interpretation interpret(const table::Content& content, const std::optional<Settings>& settings);

// The fields that the cells of one row name as headings, in column order, the leftmost column
// of each field.
std::vector<Assignment> headings(const std::vector<table::Cell>& cells);

// The normalised key of a heading: lower-cased, letters and digits only, without a leading
// diameter sign.
std::string heading_key(std::string_view heading);

// Trimmed, without its trailing lower-case "mm" units, trimmed again.
std::string_view bare(std::string_view text);

// The text without grouping characters, when it holds only digits, ',', '.', '-' and grouping
// characters, and at least one digit.
std::optional<std::string> number_like(std::string_view text);

// The decimal sign the text itself shows: '.' or ','.
std::optional<char> decimal_hint(std::string_view text);

}  // namespace kavrin_engine::bom
