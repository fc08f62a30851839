/*
 * Reads one sheet of a table into a bill of materials, along with a report of how it was read. The
 * path runs from choosing the sheet to finding the header row, merging the columns from the
 * settings with those recognised by heading, settling the decimal sign, reading the data rows and,
 * on request, summing duplicates. The sign has to be settled before any row is read, because a
 * text such as "1.234" depends on it. Lookups are binary searches, so rows must be sorted by
 * number and the cells of a row by column.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_model/contract/cell_ref.hpp"
#include "kavrin_text/unicode.hpp"
#include "number_value.hpp"

namespace kavrin_engine::bom {

namespace {

using table::Cell;

constexpr std::uint32_t candidate_rows = 50;  // header candidates: rows 0 to 49

// Clamps to the largest 32-bit value, where a plain cast would wrap round to a small number.
std::uint32_t saturated(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

// Returns null when the row stores no cell for the column. The pointer refers into the row and is
// valid only as long as its cells are.
const Cell* cell_at(const table::Row& row, std::uint32_t column) {
  auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                             [](const Cell& c, std::uint32_t col) { return c.column < col; });
  return it != row.cells.end() && it->column == column ? &*it : nullptr;
}

// The number is signed and 64 bits wide so that the header number -1 can be asked for; it matches
// no row.
const table::Row* row_at(const table::Sheet& sheet, std::int64_t number) {
  auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), number,
                             [](const table::Row& r, std::int64_t n) { return r.number < n; });
  return it != sheet.rows.end() && it->number == number ? &*it : nullptr;
}

// When a field is listed twice, its first column wins. Other code here relies on this to decide
// which column a field is read from.
std::optional<std::uint32_t> column_of(const std::vector<Assignment>& columns, Field field) {
  for (auto [f, column] : columns) {
    if (f == field) return column;
  }
  return std::nullopt;
}

struct Candidate {
  std::uint32_t row = 0;
  std::size_t headings = 0;
};

// Among rows 0 to 49 whose headings name a key or a part number, the first with the most
// headings.
std::optional<Candidate> best_candidate(const table::Sheet& sheet) {
  std::optional<Candidate> best;
  for (const table::Row& row : sheet.rows) {
    // Stopping here is right only because the rows are in ascending order.
    if (row.number >= candidate_rows) break;
    std::vector<Assignment> found = headings(row.cells);
    // Without a key or part number column the data rows could not be identified, so such a row is
    // no candidate however many headings it has.
    bool keyed = column_of(found, Field::Key) || column_of(found, Field::PartNumber);
    // The strict comparison keeps the earlier row on a tie: if rows 2 and 5 both have four
    // headings, row 2 stays.
    if (keyed && (!best || found.size() > best->headings))
      best = Candidate{row.number, found.size()};
  }
  return best;
}

// The sheet named in the settings comes first; a name that matches no sheet falls through to the
// other rules. The list must not be empty, since the fallback is its first element.
const table::Sheet& choose_sheet(const std::vector<table::Sheet>& sheets,
                                 const Settings* settings) {
  if (settings && settings->sheet) {
    for (const table::Sheet& sheet : sheets) {
      if (sheet.name == settings->sheet) return sheet;
    }
  }
  // A header row set by number needs no recognisable headings, so the sheets are not searched for
  // any.
  if (settings && settings->header_row) return sheets.front();
  for (const table::Sheet& sheet : sheets) {
    if (sheet.rows.empty()) continue;
    // With columns given in the settings, the first sheet that has rows will do, even if no
    // heading in it is recognised.
    if (best_candidate(sheet) || (settings && !settings->columns.empty())) return sheet;
  }
  return sheets.front();
}

Text text_field(const table::Row& row, std::optional<std::uint32_t> column) {
  if (!column) return {Text::Kind::NoColumn, {}};
  const Cell* cell = cell_at(row, *column);
  if (!cell) return {Text::Kind::Empty, {}};
  if (cell->value.error) return {Text::Kind::Unreadable, {}};
  std::string_view text = kavrin_text::trim_white_space(cell->value.text);
  if (!text.empty()) return {Text::Kind::Text, std::string(text)};
  // A formula that shows no text is reported as unreadable, which keeps it apart from a cell that
  // is really empty.
  return {cell->value.formula ? Text::Kind::Unreadable : Text::Kind::Empty, {}};
}

Number number_field(const table::Row& row, std::optional<std::uint32_t> column, DecimalSign sign) {
  if (!column) return {Number::Kind::NoColumn};
  const Cell* cell = cell_at(row, *column);
  if (!cell) return {Number::Kind::Empty};
  if (cell->value.error) return {Number::Kind::Unreadable};
  // A stored number is used as it is; the decimal sign matters only for numbers written as text.
  if (cell->value.number) return {Number::Kind::Number, *cell->value.number};
  std::string_view text = bare(cell->value.text);
  if (text.empty()) return {cell->value.formula ? Number::Kind::Unreadable : Number::Kind::Empty};
  std::optional<std::string> cleaned = number_like(text);
  if (!cleaned) return {Number::Kind::Unreadable};
  // The cell's own hint goes first, then the table's sign.
  std::optional<char> hint = decimal_hint(*cleaned);
  bool separated = cleaned->find_first_of(",.") != std::string::npos;
  // "1.234" gives no hint, because three digits after a single separator may be a group or
  // decimals. With no sign for the table either, it stays ambiguous, while "1234" has no separator
  // and can be read.
  if (!hint && sign == DecimalSign::Undecided && separated) return {Number::Kind::Ambiguous};
  // Under a comma table "1.234" becomes 1234, under a point table 1.234. But "2.5" has its own
  // hint and reads as 2.5 in both.
  return number_with_sign(*cleaned, hint ? *hint : sign == DecimalSign::Comma ? ',' : '.');
}

// The sign that the quantity and thickness cells of the data rows show, when they agree.
DecimalSign table_sign(const std::vector<const table::Row*>& rows,
                       const std::vector<Assignment>& columns) {
  bool point = false;
  bool comma = false;
  for (Field field : {Field::Quantity, Field::Thickness}) {
    std::optional<std::uint32_t> column = column_of(columns, field);
    if (!column) continue;
    for (const table::Row* row : rows) {
      const Cell* cell = cell_at(*row, *column);
      // Stored numbers and error values show no written sign, so they have no vote.
      if (!cell || cell->value.number || cell->value.error) continue;
      std::optional<std::string> cleaned = number_like(bare(cell->value.text));
      if (!cleaned) continue;
      if (std::optional<char> hint = decimal_hint(*cleaned)) (*hint == '.' ? point : comma) = true;
    }
  }
  // Equal flags mean either no evidence or a contradiction, such as "2,5" in one row and "1.5" in
  // another. Both leave the sign undecided.
  if (point == comma) return DecimalSign::Undecided;
  return point ? DecimalSign::Point : DecimalSign::Comma;
}

// The fields compared when summing: everything but the quantity, written into one string.
std::string identity_of(const Row& row) {
  std::string id;
  auto add = [&](std::string_view part) {
    // The length before each part keeps the borders distinct: "ab" with "c" and "a" with "bc"
    // would otherwise give the same string.
    std::uint64_t size = part.size();
    id.append(reinterpret_cast<const char*>(&size), sizeof size).append(part);
  };
  add(row.key);
  for (const Text* text : {&row.part_number, &row.file, &row.unit, &row.material, &row.revision}) {
    // The kind is written as well, so that an empty cell does not equal a column that does not
    // exist; both have an empty value.
    id += static_cast<char>(text->kind);
    add(text->value);
  }
  id += static_cast<char>(row.thickness.kind);
  if (row.thickness.kind == Number::Kind::Number) {
    double value = row.thickness.value == 0 ? 0.0 : row.thickness.value;  // -0 equals 0
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    id.append(bytes, sizeof bytes);
  }
  return id;
}

// Adds each row into the first earlier row with the same fields when both quantities are
// numbers; a row that cannot be added stays on its own.
std::vector<Row> summed(std::vector<Row> rows) {
  std::vector<Row> kept;
  std::unordered_map<std::string, std::size_t> first_with;
  for (Row& row : rows) {
    // The map stores the index that a new row is about to get in the result. An index stays valid
    // when the vector grows, which a pointer would not.
    auto [it, fresh] = first_with.try_emplace(identity_of(row), kept.size());
    Row* into = fresh ? nullptr : &kept[it->second];
    if (into && into->quantity.kind == Number::Kind::Number &&
        row.quantity.kind == Number::Kind::Number) {
      // Quantities 2 and 3 with equal fields leave one row with 5, and the second row's number is
      // noted in merged_rows. If the first row's quantity is not a number, the map still points to
      // it, so later equal rows are kept apart too.
      into->quantity.value += row.quantity.value;
      into->merged_rows.push_back(row.number);
      for (Field field : row.formula_fields) {
        auto& fields = into->formula_fields;
        // The summed row lists a field once if a formula stood behind it in the kept row or a
        // merged one.
        if (std::find(fields.begin(), fields.end(), field) == fields.end()) fields.push_back(field);
      }
    } else {
      kept.push_back(std::move(row));
    }
  }
  return kept;
}

std::vector<HeaderColumn> header_columns(const table::Row* header,
                                         const std::vector<Assignment>& columns) {
  std::vector<HeaderColumn> out;
  auto field_at = [&](std::uint32_t column) -> std::optional<Field> {
    for (auto [field, c] : columns) {
      if (c == column) return field;
    }
    return std::nullopt;
  };
  // There is no header when the settings name a row that the sheet does not store. The list then
  // consists of the assigned columns alone.
  if (header) {
    for (const Cell& cell : header->cells)
      out.push_back({cell.column, cell.value.text, field_at(cell.column)});
  }
  for (const Assignment& assigned : columns) {
    std::uint32_t column = assigned.second;
    bool listed = std::any_of(out.begin(), out.end(),
                              [&](const HeaderColumn& h) { return h.column == column; });
    // A column assigned in the settings may have no cell in the header row; it is listed with an
    // empty heading.
    if (!listed) out.push_back({column, {}, field_at(column)});
  }
  std::stable_sort(out.begin(), out.end(), [](const HeaderColumn& a, const HeaderColumn& b) {
    return a.column < b.column;
  });
  return out;
}

// One data row's fields; `own_key` tells whether the key column is the key's own or the part
// number's.
Row data_row(const table::Row& source, const std::vector<Assignment>& columns,
             std::uint32_t key_column, bool own_key, DecimalSign sign) {
  Row row;
  // Rows are counted from 0 in the table and from 1 in the result.
  row.number = saturated(std::uint64_t{source.number} + 1);
  // The key cell is used without a null check, so the caller must pass only rows that have one, as
  // interpret does when it gathers the data rows.
  row.key = std::string(kavrin_text::trim_white_space(cell_at(source, key_column)->value.text));
  // When the part number serves as the key, it is not repeated as a field of its own.
  row.part_number = own_key ? text_field(source, column_of(columns, Field::PartNumber))
                            : Text{Text::Kind::NoColumn, {}};
  row.file = text_field(source, column_of(columns, Field::File));
  row.unit = text_field(source, column_of(columns, Field::Unit));
  row.material = text_field(source, column_of(columns, Field::Material));
  row.revision = text_field(source, column_of(columns, Field::Revision));
  row.quantity = number_field(source, column_of(columns, Field::Quantity), sign);
  row.thickness = number_field(source, column_of(columns, Field::Thickness), sign);
  // A field assigned twice is read from its first column, so only that one is looked at.
  for (const Assignment& assigned : columns) {
    std::vector<Field>& fields = row.formula_fields;
    if (column_of(columns, assigned.first) != assigned.second ||
        std::find(fields.begin(), fields.end(), assigned.first) != fields.end())
      continue;
    const Cell* cell = cell_at(source, assigned.second);
    if (cell && cell->value.formula) fields.push_back(assigned.first);
  }
  return row;
}

}  // namespace

// The row number is appended unchanged, so it has to be counted from 1 like Row::number.
std::optional<std::string> Bom::cell_ref(Field field, std::uint32_t row) const {
  std::optional<std::uint32_t> column = column_of(columns, field);
  if (!column) return std::nullopt;
  return kavrin_model::contract::CellRef::column_letters(*column) + std::to_string(row);
}

// The bill of materials stays unset if there is no sheet, no header row or no key column. The
// report then holds what was found up to that point.
Interpretation interpret(const table::Content& content, const std::optional<Settings>& given) {
  const Settings* settings = given ? &*given : nullptr;
  Interpretation out;
  Reading& reading = out.reading;
  for (const table::Sheet& sheet : content.sheets) {
    if (sheet.name) reading.sheets.push_back(*sheet.name);
  }
  reading.decimal = settings && settings->decimal ? *settings->decimal : DecimalSign::Undecided;
  if (content.sheets.empty()) return out;

  const table::Sheet& sheet = choose_sheet(content.sheets, settings);
  reading.sheet = sheet.name;

  // The header row's number from 0; -1 only for a setting of 0.
  std::int64_t header_number = 0;
  if (settings && settings->header_row) {
    // The setting counts from 1. A setting of 0 gives -1, which means no header row and makes row
    // 0 the first possible data row.
    header_number = std::int64_t{*settings->header_row} - 1;
    reading.header_row = *settings->header_row;
  } else if (std::optional<Candidate> candidate = best_candidate(sheet)) {
    header_number = candidate->row;
  } else if (settings && !settings->columns.empty() && !sheet.rows.empty()) {
    // With columns given but no headings recognised, the first stored row is taken as the header
    // and so is not read as data.
    header_number = sheet.rows.front().number;
  } else {
    return out;
  }
  if (!reading.header_row) reading.header_row = saturated(std::uint64_t(header_number) + 1);

  const table::Row* header = row_at(sheet, header_number);
  std::vector<Assignment> columns = settings ? settings->columns : std::vector<Assignment>{};
  if (header) {
    for (const Assignment& heading : headings(header->cells)) {
      bool taken = std::any_of(columns.begin(), columns.end(), [&](const Assignment& a) {
        // Settings take precedence over headings by field and by column. If they put quantity in
        // column 3, a "Menge" heading in column 5 is ignored, and so is a "Material" heading in
        // column 3.
        return a.first == heading.first || a.second == heading.second;
      });
      if (!taken) columns.push_back(heading);
    }
  }
  // Filled before the key column is checked, so that the headings are reported even when no rows
  // can be read.
  reading.columns = header_columns(header, columns);

  bool own_key = column_of(columns, Field::Key).has_value();
  std::optional<std::uint32_t> key_column =
      own_key ? column_of(columns, Field::Key) : column_of(columns, Field::PartNumber);
  if (!key_column) return out;

  // Data rows: after the header, with a key cell that holds text and no error value.
  std::vector<const table::Row*> data;
  for (const table::Row& row : sheet.rows) {
    if (row.number <= header_number) continue;
    const Cell* key = cell_at(row, *key_column);
    if (key && !key->value.error && !kavrin_text::trim_white_space(key->value.text).empty())
      data.push_back(&row);
  }
  // A sign from the settings is kept; otherwise the data rows decide, which is why they are
  // gathered before they are read.
  if (!(settings && settings->decimal)) reading.decimal = table_sign(data, columns);

  std::vector<Row> rows;
  std::uint64_t formula_cells = 0;
  for (const table::Row* source : data) {
    rows.push_back(data_row(*source, columns, *key_column, own_key, reading.decimal));
    // Counted before summing, so the formula cells of merged rows are included, whereas the row
    // count below is taken afterwards.
    formula_cells += rows.back().formula_fields.size();
  }
  if (settings && settings->sum_duplicates) rows = summed(std::move(rows));

  reading.rows = saturated(rows.size());
  reading.formula_cells = saturated(formula_cells);
  out.bom = Bom{std::move(rows), std::move(columns), sheet.name};
  return out;
}

}  // namespace kavrin_engine::bom
