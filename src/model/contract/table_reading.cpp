/*
 * Accepts a reading only if its header row is absent or at least 1 and its column names pass
 * CellRef::is_column_name; an empty column list passes.
 */
#include "kavrin_model/contract/table_reading.hpp"

#include <algorithm>

#include "kavrin_model/contract/cell_ref.hpp"

namespace kavrin_model::contract {

bool TableReading::names_rows_from_one_and_columns_by_letters() const {
  if (header_row == 0u) return false;
  return std::all_of(columns.begin(), columns.end(),
                     [](const ReadColumn& c) { return CellRef::is_column_name(c.column); });
}

}  // namespace kavrin_model::contract
