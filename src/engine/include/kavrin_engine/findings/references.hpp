#pragma once
// Where a finding points: a whole file, entities of a drawing, a cell of a bill of materials;
// and whether a contour is marked by a geometry fault.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_model/contract/source_ref.hpp"

namespace kavrin_engine {

using kavrin_model::contract::Side;
using kavrin_model::contract::SourceRef;

// One bill-of-materials table of a side: its file name and what was read from it. Borrows both.
struct BomTable {
  std::string_view file;
  const bom::Bom* bom = nullptr;
};

SourceRef file_ref(Side side, std::string_view file);

// A dxf_entity reference (handle and layer of the entity, no block path) for each index that lies
// within the drawing, in the given order; indices beyond it are passed over. When `kept` is given,
// the index of each reference made is appended to it, for ChangeMaker::make.
// The indices come as a measurement holds them (32 bits) or wider.
std::vector<SourceRef> entity_refs(Side side, std::string_view file,
                                   const kavrin_geom::Drawing& drawing,
                                   std::span<const std::uint64_t> indices,
                                   std::vector<std::uint64_t>* kept = nullptr);
std::vector<SourceRef> entity_refs(Side side, std::string_view file,
                                   const kavrin_geom::Drawing& drawing,
                                   std::span<const std::uint32_t> indices,
                                   std::vector<std::uint64_t>* kept = nullptr);
// The same references appended to `refs`.
void add_entity_refs(std::vector<SourceRef>& refs, Side side, std::string_view file,
                     const kavrin_geom::Drawing& drawing, std::span<const std::uint64_t> indices,
                     std::vector<std::uint64_t>* kept = nullptr);
void add_entity_refs(std::vector<SourceRef>& refs, Side side, std::string_view file,
                     const kavrin_geom::Drawing& drawing, std::span<const std::uint32_t> indices,
                     std::vector<std::uint64_t>* kept = nullptr);

// The table_cell reference of `field` in table row `row` (the number the cell name shows). The
// key falls back to the part-number column when the table has no key column. None when the field
// has no column or the cell name is not one.
std::optional<SourceRef> cell_ref(Side side, std::string_view file, const bom::Bom& bom,
                                  bom::Field field, std::uint32_t row);

// The column name a bill-of-materials diagnostic gives a field: its contract name, but "qty" for
// the quantity.
std::string_view column_name(bom::Field field);

// A flag per contour: an open-contour, self-intersection or branching issue names one of its
// entities.
std::vector<char> defective_contours(const kavrin_inspect::Analysis& analysis);

}  // namespace kavrin_engine
