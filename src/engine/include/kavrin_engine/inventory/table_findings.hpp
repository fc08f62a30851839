#pragma once
// Findings about a side's delivery and its tables (they belong to no match), and about one
// bill-of-materials row of a position (formula values, other tables of the side that say
// otherwise).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/findings/references.hpp"
#include "kavrin_engine/inventory/table_file.hpp"
#include "kavrin_engine/package/package.hpp"

namespace kavrin_engine::inventory {

// A damaged package, each limit that kept files out of it, each table the reader refused, each workbook with macros,
// each requested table that gave no bill of materials of the side; then, with a main bill of
// materials, the rows of the other tables whose key the main one lacks (at most 50 per table).
std::vector<Diagnostic> side_findings(Side side, const package::Package& package,
                                      std::span<const TableFile> tables,
                                      const std::optional<BomTable>& main,
                                      std::span<const BomTable> others);

// A side's further bills of materials with their rows indexed by key, built once per side.
// Borrows the tables.
class OtherBoms {
 public:
  explicit OtherBoms(std::vector<BomTable> tables);

  struct RowAt {
    std::uint32_t table = 0;  // index into tables()
    std::uint32_t row = 0;    // index into that table's rows
  };

  const std::vector<BomTable>& tables() const { return tables_; }
  // The rows whose key is exactly `key`, in table order, then row order.
  std::span<const RowAt> with_key(std::string_view key) const;

 private:
  std::vector<BomTable> tables_;
  std::unordered_map<std::string_view, std::vector<RowAt>> by_key_;
};

// The file a row stands for on its side, when the side can tell.
using FileOf = std::function<std::optional<std::string>(const bom::Row&)>;

// Appends the findings on `row` of the side's main bill of materials: a notice for each field
// read from a formula, then, for each row of the other tables with the same key, one finding per
// field the two rows state differently.
void row_findings(Side side, const BomTable& main, const bom::Row& row, const OtherBoms& others,
                  const FileOf& file_of, std::vector<Diagnostic>& quality);

}  // namespace kavrin_engine::inventory
