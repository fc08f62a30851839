/*
 * Collects findings on one side's package and its bill of materials tables. side_findings covers
 * the side as a whole: the package first, then the tables that were read, then keys the main table
 * lacks. row_findings takes a single main row and finds its counterparts through OtherBoms, an
 * index from key to table and row position. The main table is the reference in both; the other
 * tables are compared with it, not with one another. Findings come out in the order they are met.
 */
#include "kavrin_engine/inventory/table_findings.hpp"

#include <cmath>
#include <unordered_set>

namespace kavrin_engine::inventory {

namespace {

using bom::Field;

// Key findings per other table; the rows after the last one are not looked at.
constexpr std::size_t max_key_findings = 50;
// Quantities and thicknesses closer than this agree.
constexpr double same_number = 1e-9;

// A table without the field's column gives no reference; the finding is then kept with fewer
// places instead of being dropped.
std::vector<SourceRef> present(std::initializer_list<std::optional<SourceRef>> refs) {
  std::vector<SourceRef> out;
  for (const std::optional<SourceRef>& ref : refs) {
    if (ref) out.push_back(*ref);
  }
  return out;
}

// Both cells must hold a number, so an empty quantity contradicts nothing. 2 and 2.0000000001 are
// 1e-10 apart and agree; 2 and 2.01 differ.
bool numbers_differ(const bom::Number& a, const bom::Number& b) {
  using K = bom::Number::Kind;
  return a.kind == K::Number && b.kind == K::Number && std::fabs(a.value - b.value) > same_number;
}

bool texts_differ(const bom::Text& a, const bom::Text& b) {
  using K = bom::Text::Kind;
  return a.kind == K::Text && b.kind == K::Text && a.value != b.value;
}

}  // namespace

std::vector<Diagnostic> side_findings(Side side, const package::Package& package,
                                      std::span<const TableFile> tables,
                                      const std::optional<BomTable>& main,
                                      std::span<const BomTable> others) {
  std::vector<Diagnostic> out;
  if (package.damaged()) out.push_back(diagnostic("file.archive_damaged", {}, {}));
  for (package::Limit limit : package.limits_reached())
    out.push_back(diagnostic("file.limit_exceeded", {param("limit", package::limit_name(limit))}, {}));
  for (const TableFile& table : tables) {
    if (table.error == table::ReadError::Unreadable) {
      out.push_back(diagnostic("bom.unreadable", {}, {file_ref(side, table.name)}));
    } else if (table.error == table::ReadError::TooLarge) {
      out.push_back(diagnostic("file.limit_exceeded", {param("limit", "table_cells")},
                               {file_ref(side, table.name)}));
    }
    if (table.macros)
      out.push_back(diagnostic("bom.macros_ignored", {}, {file_ref(side, table.name)}));
    // A table that failed to decode has no interpretation and gets just its read error above, not
    // a missing key as well.
    if (table.requested && table.interpretation && !table.used) {
      out.push_back(
          diagnostic("bom.missing_column", {param("column", "key")}, {file_ref(side, table.name)}));
    }
  }
  if (!main || !main->bom) return out;

  // The views point into the main table's rows, which must stay unchanged while the set is in use.
  std::unordered_set<std::string_view> main_keys;
  for (const bom::Row& row : main->bom->rows) main_keys.insert(row.key);
  for (const BomTable& other : others) {
    // Counted anew per table, so a long list in one cannot crowd out the next.
    std::size_t found = 0;
    for (const bom::Row& row : other.bom->rows) {
      if (found == max_key_findings) break;
      if (main_keys.count(row.key)) continue;
      ++found;
      out.push_back(
          diagnostic("bom.sources_disagree", {param("column", "key")},
                     present({cell_ref(side, other.file, *other.bom, Field::Key, row.number)})));
    }
  }
  return out;
}

// Tables and rows are walked in order, which gives each key's places in table, then row order. The
// body reads tables_ because the parameter has been moved from.
OtherBoms::OtherBoms(std::vector<BomTable> tables) : tables_(std::move(tables)) {
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const std::vector<bom::Row>& rows = tables_[t].bom->rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      by_key_[rows[r].key].push_back(
          {static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(r)});
    }
  }
}

// The span looks into the index, so it must not outlive this object. An unknown key gives an empty
// span.
std::span<const OtherBoms::RowAt> OtherBoms::with_key(std::string_view key) const {
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return {};
  return it->second;
}

void row_findings(Side side, const BomTable& main, const bom::Row& row, const OtherBoms& others,
                  const FileOf& file_of, std::vector<Diagnostic>& quality) {
  auto cell = [&](const BomTable& table, const bom::Row& r, Field field) {
    return cell_ref(side, table.file, *table.bom, field, r.number);
  };
  for (Field field : row.formula_fields) {
    quality.push_back(diagnostic("bom.formula_value", {param("column", column_name(field))},
                                 present({cell(main, row, field)})));
  }

  // The outer optional tells whether file_of was asked, the inner one whether it knew a file. A
  // row without counterparts never causes the call.
  std::optional<std::optional<std::string>> row_file;  // file_of(row), asked once when needed
  for (const OtherBoms::RowAt at : others.with_key(row.key)) {
    const BomTable& table = others.tables()[at.table];
    const bom::Row& other = table.bom->rows[at.row];
    auto disagree = [&](Field field) {
      quality.push_back(diagnostic("bom.sources_disagree", {param("column", column_name(field))},
                                   present({cell(main, row, field), cell(table, other, field)})));
    };
    if (numbers_differ(row.quantity, other.quantity)) disagree(Field::Quantity);
    if (numbers_differ(row.thickness, other.thickness)) disagree(Field::Thickness);
    if (texts_differ(row.material, other.material)) disagree(Field::Material);
    if (texts_differ(row.unit, other.unit)) disagree(Field::Unit);
    if (texts_differ(row.revision, other.revision)) disagree(Field::Revision);
    if (texts_differ(row.part_number, other.part_number)) disagree(Field::PartNumber);
    if (!row_file) row_file = file_of(row);
    if (*row_file) {
      std::optional<std::string> other_file = file_of(other);
      // Files are compared as file_of resolves them, not by cell text; a file unknown on either
      // side is no disagreement.
      if (other_file && *other_file != **row_file) disagree(Field::File);
    }
  }
}

}  // namespace kavrin_engine::inventory
