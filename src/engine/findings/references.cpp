#include "kavrin_engine/findings/references.hpp"

#include <algorithm>
#include <string>

namespace kavrin_engine {

using kavrin_model::contract::CellRef;

SourceRef file_ref(Side side, std::string_view file) {
  return SourceRef{SourceRef::File{side, std::string(file)}};
}

std::vector<SourceRef> entity_refs(Side side, std::string_view file,
                                   const kavrin_geom::Drawing& drawing,
                                   std::span<const std::uint64_t> indices,
                                   std::vector<std::uint64_t>* kept) {
  std::vector<SourceRef> refs;
  for (std::uint64_t index : indices) {
    if (index >= drawing.entities.size()) continue;
    const kavrin_geom::Entity& entity = drawing.entities[static_cast<std::size_t>(index)];
    refs.push_back(SourceRef{
        SourceRef::DxfEntity{side, std::string(file), drawing.handle(entity),
                             std::string(drawing.layer(entity)), std::nullopt}});
    if (kept) kept->push_back(index);
  }
  return refs;
}

std::optional<SourceRef> cell_ref(Side side, std::string_view file, const bom::Bom& bom,
                                  bom::Field field, std::uint32_t row) {
  if (field == bom::Field::Key && !bom.cell_ref(field, row)) field = bom::Field::PartNumber;
  std::optional<std::string> name = bom.cell_ref(field, row);
  if (!name) return std::nullopt;
  auto cell = CellRef::from_text(std::move(*name));
  if (!cell) return std::nullopt;
  return SourceRef{
      SourceRef::TableCell{side, std::string(file), bom.sheet, std::move(cell).value()}};
}

std::string_view column_name(bom::Field field) {
  if (field == bom::Field::Quantity) return "qty";
  return json_names(field)[static_cast<std::size_t>(field)];
}

bool defective(const kavrin_inspect::Analysis& analysis, std::optional<std::size_t> contour) {
  if (!contour || *contour >= analysis.contours.size()) return false;
  const std::vector<std::uint64_t>& entities = analysis.contours[*contour].entities;  // ascending
  auto is_fault = [](const kavrin_inspect::IssueKind& kind) {
    using K = kavrin_inspect::IssueKind;
    return std::holds_alternative<K::OpenContour>(kind.variant) ||
           std::holds_alternative<K::SelfIntersection>(kind.variant) ||
           std::holds_alternative<K::Branching>(kind.variant);
  };
  for (const kavrin_inspect::Issue& issue : analysis.issues) {
    if (!is_fault(issue.kind)) continue;
    for (std::uint64_t e : issue.entities) {
      if (std::binary_search(entities.begin(), entities.end(), e)) return true;
    }
  }
  return false;
}

}  // namespace kavrin_engine
