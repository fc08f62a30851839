/*
 * Fills the drawing's release, units and layers, and the reader's block map, from the groups kept
 * for the header, table and block sections. Each function returns at its first fault, with the
 * line to report, and may by then have stored part of its results. Blocks go to the reader and not
 * to the drawing, because the entity section needs them to resolve its inserts.
 */
#include "sections.hpp"

namespace kavrin_io_dxf {
namespace {

namespace units = kavrin_geom::units;
using kavrin_geom::DrawingUnit;

kavrin_model::Failure<ReadError> error_at(std::uint32_t line, ReadErrorKind kind) {
  return kavrin_model::fail(ReadError{line, kind});
}

// An unlisted code, such as 3 or -1, is no failure: the number is kept in the result.
kavrin_geom::Units units_of(std::int32_t code) {
  switch (code) {
    case 0: return units::Unstated{};
    case 1: return units::Stated{DrawingUnit::Inch};
    case 2: return units::Stated{DrawingUnit::Ft};
    case 4: return units::Stated{DrawingUnit::Mm};
    case 5: return units::Stated{DrawingUnit::Cm};
    case 6: return units::Stated{DrawingUnit::M};
    default: return units::Unsupported{code};
  }
}

// The first group of the code as an integer, 0 when absent.
Read<std::int32_t> integer_or_zero(const Fields& record, std::int32_t code) {
  // Only absence gives 0; a group that is present but does not read as an integer is still a
  // failure.
  const tags::Tag* tag = record.find(code);
  return tag ? integer(*tag) : Read<std::int32_t>(0);
}

}  // namespace

// The value is found by its position, not its code. A name that is the section's last group has no
// value and is ignored, and when a variable is repeated the last one wins.
kavrin_model::Status<ReadError> read_header(std::span<const tags::Tag> section,
                                            kavrin_geom::Drawing& drawing) {
  // Every code-9 group is a variable name and the group after it its value.
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i].code != 9) continue;
    const std::string_view name = section[i].value;
    const tags::Tag& value = section[i + 1];
    if (name == "$ACADVER") {
      drawing.version = std::string(value.value);
    } else if (name == "$INSUNITS") {
      KAVRIN_TRY_ASSIGN(code, integer(value));
      drawing.units = units_of(code);
    }
  }
  return kavrin_model::Ok{};
}

kavrin_model::Status<ReadError> read_tables(std::span<const tags::Tag> section,
                                            kavrin_geom::Drawing& drawing) {
  std::optional<std::string_view> table;
  for (const Fields& record : records(section)) {
    const std::string_view type = record.head->value;
    if (type == "TABLE") {
      const tags::Tag* name = record.find(2);
      // A table without a name counts as not open, so its ENDTAB is reported as BadStructure.
      table = name ? std::optional(name->value) : std::nullopt;
    } else if (type == "ENDTAB") {
      if (!table) return error_at(record.head->line, ReadErrorKind::BadStructure);
      table.reset();
    } else if (type == "LAYER" && table == "LAYER") {
      const tags::Tag* name = record.find(2);
      if (name == nullptr) return error_at(record.head->line, ReadErrorKind::MissingGroup);
      KAVRIN_TRY_ASSIGN(flags, integer_or_zero(record, 70));
      // The colour is read only when this bit is clear: flags 5 (4 + 1) hide the layer whatever
      // its colour holds, while flags 2 with colour "red" fail.
      bool hidden = (flags & 1) != 0;  // frozen
      if (!hidden) {
        KAVRIN_TRY_ASSIGN(colour, integer_or_zero(record, 62));
        hidden = colour < 0;  // switched off
      }
      drawing.layers.emplace_back(name->value);
      if (hidden) drawing.hidden_layers.emplace_back(name->value);
    }
  }
  // An open table implies at least one group, so back() is valid here.
  if (table) return error_at(section.back().line, ReadErrorKind::BadStructure);
  return kavrin_model::Ok{};
}

kavrin_model::Status<ReadError> read_blocks(std::span<const tags::Tag> section, Reader& reader) {
  const std::vector<Fields> all = records(section);
  for (std::size_t i = 0; i < all.size();) {
    const Fields& block = all[i];
    if (block.head->value != "BLOCK")
      return error_at(block.head->line, ReadErrorKind::BadStructure);
    // For the records BLOCK, POINT, ENDBLK, `i` is 0 and `end` is 2: the one record between them
    // becomes the contents, and the next block is expected at 3.
    std::size_t end = i + 1;
    while (end < all.size() && all[end].head->value != "ENDBLK") ++end;
    if (end == all.size()) return error_at(block.head->line, ReadErrorKind::BadStructure);
    const tags::Tag* name = block.find(2);
    if (name == nullptr) return error_at(block.head->line, ReadErrorKind::MissingGroup);
    KAVRIN_TRY_ASSIGN(base_x, block.optional(10, 0));
    KAVRIN_TRY_ASSIGN(base_y, block.optional(20, 0));
    KAVRIN_TRY_ASSIGN(flags, integer_or_zero(block, 70));
    KAVRIN_TRY_ASSIGN(contents, group(std::span(all).subspan(i + 1, end - i - 1)));
    // An external reference, resolved or not.
    const bool external = (flags & (4 | 32)) != 0;
    // A later definition of the same name replaces the earlier one.
    reader.blocks.insert_or_assign(std::string(name->value),
                                   Block{{base_x, base_y}, external, std::move(contents)});
    i = end + 1;
  }
  return kavrin_model::Ok{};
}

}  // namespace kavrin_io_dxf
