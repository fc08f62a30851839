/*
 * Condenses what was loaded for one side of a run into its counts, the names that could not be
 * read, and one record per interpreted table. The two functions share no state and only read their
 * arguments, so neither depends on the other having run. A table with a read error surfaces in the
 * first, a table with an interpretation in the second.
 */
#include "kavrin_engine/inventory/inventory.hpp"

#include <algorithm>

#include "kavrin_model/contract/cell_ref.hpp"

namespace kavrin_engine::inventory {

SideInventory side_inventory(const Roles& roles, std::span<const std::string> set_aside,
                             std::span<const DrawingLoad> drawings,
                             std::span<const TableFile> tables) {
  SideInventory inventory;
  inventory.files = roles.size();
  // Both roles are present with 0 even when the side has no such file; any other role appears only
  // once a file carries it.
  inventory.by_role = {{FileRole::PartDrawing, 0}, {FileRole::Bom, 0}};
  for (const auto& [name, role] : roles) ++inventory.by_role[role];

  std::vector<std::string>& unreadable = inventory.unreadable;
  unreadable.assign(set_aside.begin(), set_aside.end());
  // Missing and Unchecked add no name here; a Missing drawing is listed only if it was also set
  // aside.
  for (const DrawingLoad& drawing : drawings) {
    if (drawing.loading == Loading::Unparsed || drawing.loading == Loading::Failed) {
      unreadable.emplace_back(drawing.name);
    }
  }
  for (const TableFile& table : tables) {
    if (table.error) unreadable.push_back(table.name);
  }
  // unique drops only neighbouring repeats, so the sort must come first; a name both set aside and
  // failed is then listed once.
  std::sort(unreadable.begin(), unreadable.end());
  unreadable.erase(std::unique(unreadable.begin(), unreadable.end()), unreadable.end());
  return inventory;
}

std::vector<TableReading> readings(Side side, std::span<const TableFile> tables) {
  std::vector<TableReading> out;
  for (const TableFile& table : tables) {
    if (!table.interpretation) continue;
    const bom::Reading& read = *table.interpretation;
    TableReading reading;
    reading.side = side;
    reading.file = table.name;
    reading.format = table.format;
    reading.sheet = read.sheet;
    reading.sheets = read.sheets;
    reading.header_row = read.header_row;
    reading.encoding = table.encoding;
    // A tab is spelled out as "tab"; any other delimiter stands as its one character.
    if (table.delimiter) {
      reading.delimiter =
          *table.delimiter == '\t' ? std::string("tab") : std::string(1, *table.delimiter);
    }
    reading.decimal = read.decimal;
    // Column indexes count from 0 and become letters: 0 gives "A", 27 gives "AB".
    for (const bom::HeaderColumn& column : read.columns) {
      reading.columns.push_back({column.field,
                                 kavrin_model::contract::CellRef::column_letters(column.column),
                                 column.header});
    }
    reading.rows = read.rows;
    reading.formula_cells = read.formula_cells;
    reading.macros = table.macros;
    reading.used = table.used;
    out.push_back(std::move(reading));
  }
  return out;
}

}  // namespace kavrin_engine::inventory
