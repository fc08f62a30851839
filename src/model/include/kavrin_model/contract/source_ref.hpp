#pragma once
// Where in a delivered file a finding was seen: the file as a whole, one entity of a DXF drawing,
// one cell of a table, one region of a PDF page or one face of a STEP model.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "kavrin_model/contract/cell_ref.hpp"
#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/json/union.hpp"
#include "kavrin_model/shared.hpp"

namespace kavrin_model::contract {

// A rectangle: least x, least y, greatest x, greatest y.
using Box = std::array<double, 4>;

// The variants of a SourceRef, defined apart so that their member initializers are complete
// where the variant is declared; name them SourceRef::File and so on.
namespace source_ref {

struct File {
  Side side = Side::A;
  std::string file;  // the name within its delivery

  static constexpr std::string_view json_tag_value = "file";
  static constexpr std::string_view json_name = "SourceRef::File";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &File::side), json::field("file", &File::file)};
  }
  bool operator==(const File&) const = default;
};

struct DxfEntity {
  Side side = Side::A;
  std::string file;
  std::optional<std::string> handle;  // group code 5 as written; none when the entity has none
  std::optional<std::string> layer;
  std::optional<std::vector<std::string>> block_path;  // outermost block first; key left out

  static constexpr std::string_view json_tag_value = "dxf_entity";
  static constexpr std::string_view json_name = "SourceRef::DxfEntity";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &DxfEntity::side), json::field("file", &DxfEntity::file),
                      json::field("handle", &DxfEntity::handle),
                      json::field("layer", &DxfEntity::layer),
                      json::omittable("block_path", &DxfEntity::block_path)};
  }
  bool operator==(const DxfEntity&) const = default;
};

struct TableCell {
  Side side = Side::A;
  std::string file;
  std::optional<std::string> sheet;  // none when the table has no sheet name
  CellRef cell;

  static constexpr std::string_view json_tag_value = "table_cell";
  static constexpr std::string_view json_name = "SourceRef::TableCell";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &TableCell::side), json::field("file", &TableCell::file),
                      json::field("sheet", &TableCell::sheet),
                      json::field("cell", &TableCell::cell)};
  }
  bool operator==(const TableCell&) const = default;
};

struct PdfRegion {
  Side side = Side::A;
  std::string file;
  std::uint32_t page = 0;  // counts from 1; only the result document reader refuses 0
  Box box{};               // millimetres in the page's coordinates

  static constexpr std::string_view json_tag_value = "pdf_region";
  static constexpr std::string_view json_name = "SourceRef::PdfRegion";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &PdfRegion::side), json::field("file", &PdfRegion::file),
                      json::field("page", &PdfRegion::page), json::field("box", &PdfRegion::box)};
  }
  bool operator==(const PdfRegion&) const = default;
};

struct StepFace {
  Side side = Side::A;
  std::string file;
  std::vector<std::string> component_path;  // from the model's root to the component
  std::optional<std::uint32_t> face;        // none when the reference names no face

  static constexpr std::string_view json_tag_value = "step_face";
  static constexpr std::string_view json_name = "SourceRef::StepFace";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &StepFace::side), json::field("file", &StepFace::file),
                      json::field("component_path", &StepFace::component_path),
                      json::field("face", &StepFace::face)};
  }
  bool operator==(const StepFace&) const = default;
};

}  // namespace source_ref

// In JSON an object whose member "type" names the variant, then the variant's fields.
struct SourceRef {
  using File = source_ref::File;
  using DxfEntity = source_ref::DxfEntity;
  using TableCell = source_ref::TableCell;
  using PdfRegion = source_ref::PdfRegion;
  using StepFace = source_ref::StepFace;

  std::variant<File, DxfEntity, TableCell, PdfRegion, StepFace> variant;

  static constexpr std::string_view json_name = "SourceRef";
  static constexpr std::string_view json_tag = "type";
  bool operator==(const SourceRef&) const = default;
};

// The references of a finding, in JSON an array; findings that point to the same places share one.
using SourceRefs = kavrin_model::Shared<std::vector<SourceRef>>;

}  // namespace kavrin_model::contract
