/*
 * Builds the references that lead from findings back to files, DXF entities and table cells, and
 * marks contours that have faults. The entity functions for 32-bit and 64-bit indices share one
 * template, which skips indices outside the drawing and can report those it used.
 */
#include "kavrin_engine/findings/references.hpp"

#include <algorithm>
#include <string>

namespace kavrin_engine {

using kavrin_model::contract::CellRef;

SourceRef file_ref(Side side, std::string_view file) {
  return SourceRef{SourceRef::File{side, std::string(file)}};
}

namespace {

// refs and kept are only appended to. Each reference pushed has its index pushed to kept as well,
// so the new parts of both lists match by position even when indices are skipped.
template <class Index>
void add_refs(std::vector<SourceRef>& refs, Side side, std::string_view file, const kavrin_geom::Drawing& drawing,
              std::span<const Index> indices, std::vector<std::uint64_t>* kept) {
  for (const std::uint64_t index : indices) {
    // An index equal to the size is already outside: with ten entities, 9 is the last one used.
    if (index >= drawing.entities.size()) continue;
    const kavrin_geom::Entity& entity = drawing.entities[static_cast<std::size_t>(index)];
    refs.push_back(SourceRef{
        SourceRef::DxfEntity{side, std::string(file), drawing.handle(entity),
                             std::string(drawing.layer(entity)), std::nullopt}});
    if (kept) kept->push_back(index);
  }
}

template <class Index>
std::vector<SourceRef> refs_of(Side side, std::string_view file, const kavrin_geom::Drawing& drawing,
                               std::span<const Index> indices, std::vector<std::uint64_t>* kept) {
  std::vector<SourceRef> refs;
  // Room for the case where nothing is skipped; the result may be shorter.
  refs.reserve(indices.size());
  add_refs(refs, side, file, drawing, indices, kept);
  return refs;
}

}  // namespace

void add_entity_refs(std::vector<SourceRef>& refs, Side side, std::string_view file,
                     const kavrin_geom::Drawing& drawing, std::span<const std::uint64_t> indices,
                     std::vector<std::uint64_t>* kept) {
  add_refs(refs, side, file, drawing, indices, kept);
}

void add_entity_refs(std::vector<SourceRef>& refs, Side side, std::string_view file,
                     const kavrin_geom::Drawing& drawing, std::span<const std::uint32_t> indices,
                     std::vector<std::uint64_t>* kept) {
  add_refs(refs, side, file, drawing, indices, kept);
}

std::vector<SourceRef> entity_refs(Side side, std::string_view file, const kavrin_geom::Drawing& drawing,
                                   std::span<const std::uint64_t> indices, std::vector<std::uint64_t>* kept) {
  return refs_of(side, file, drawing, indices, kept);
}

std::vector<SourceRef> entity_refs(Side side, std::string_view file, const kavrin_geom::Drawing& drawing,
                                   std::span<const std::uint32_t> indices, std::vector<std::uint64_t>* kept) {
  return refs_of(side, file, drawing, indices, kept);
}

std::optional<SourceRef> cell_ref(Side side, std::string_view file, const bom::Bom& bom,
                                  bom::Field field, std::uint32_t row) {
  // Key gives way to PartNumber when it yields no cell for this row. If that yields none either,
  // the result is empty.
  if (field == bom::Field::Key && !bom.cell_ref(field, row)) field = bom::Field::PartNumber;
  std::optional<std::string> name = bom.cell_ref(field, row);
  if (!name) return std::nullopt;
  auto cell = CellRef::from_text(std::move(*name));
  // A name that does not parse as a cell gives no reference instead of an error.
  if (!cell) return std::nullopt;
  return SourceRef{
      SourceRef::TableCell{side, std::string(file), bom.sheet, std::move(cell).value()}};
}

std::string_view column_name(bom::Field field) {
  if (field == bom::Field::Quantity) return "qty";
  // The enumerator's value is the index, so json_names must list the fields in enumerator order
  // from 0.
  return json_names(field)[static_cast<std::size_t>(field)];
}

std::vector<char> defective_contours(const kavrin_inspect::Analysis& analysis) {
  using K = kavrin_inspect::IssueKind;
  std::vector<std::uint64_t> faults;
  for (const kavrin_inspect::Issue& issue : analysis.issues)
    if (std::holds_alternative<K::OpenContour>(issue.kind.variant) ||
        std::holds_alternative<K::SelfIntersection>(issue.kind.variant) ||
        std::holds_alternative<K::Branching>(issue.kind.variant))
      faults.insert(faults.end(), issue.entities.begin(), issue.entities.end());
  // The binary search below needs sorted input, and several issues may name the same entity.
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  // The elements start at 0, so without faults the early return gives one 0 for each contour.
  std::vector<char> out(analysis.contours.size());
  if (faults.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto& entities = analysis.contours[i].entities;
    // One shared entity is enough: faults {3} mark a contour of {1, 2, 3} and leave one of {7, 8}
    // at 0.
    out[i] = std::any_of(entities.begin(), entities.end(),
                         [&](std::uint64_t e) { return std::binary_search(faults.begin(), faults.end(), e); });
  }
  return out;
}

}  // namespace kavrin_engine
