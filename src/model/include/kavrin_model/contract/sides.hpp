#pragma once
// The two sides of a run, the roles of a delivery's files and the length units of drawings, and
// the two specification records that pin a role or a unit on one named file of one side.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// A is the baseline delivery, B the candidate.
enum class Side { A, B };

constexpr auto json_names(Side) { return std::array<std::string_view, 2>{"a", "b"}; }

// Declaration order is also the order of a map of counts by role.
enum class FileRole { PartDrawing, Bom, DrawingPdf, ModelStep, Other };

constexpr auto json_names(FileRole) {
  return std::array<std::string_view, 5>{"part_drawing", "bom", "drawing_pdf", "model_step",
                                         "other"};
}

enum class LengthUnit { Mm, Inch };

constexpr auto json_names(LengthUnit) { return std::array<std::string_view, 2>{"mm", "inch"}; }

// Millimetres per unit: 1 for mm, 25.4 for inch.
constexpr double millimetres_per(LengthUnit unit) { return unit == LengthUnit::Inch ? 25.4 : 1.0; }

// Gives one file of one side a role; `file` is the name exactly as the delivery lists it.
struct FileRoleEntry {
  Side side = Side::A;
  std::string file;
  FileRole role = FileRole::PartDrawing;

  static constexpr std::string_view json_name = "FileRoleEntry";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &FileRoleEntry::side),
                      json::field("file", &FileRoleEntry::file),
                      json::field("role", &FileRoleEntry::role)};
  }
  bool operator==(const FileRoleEntry&) const = default;
};

// Gives one drawing of one side the unit in which its coordinates are read.
struct UnitOverride {
  Side side = Side::A;
  std::string file;
  LengthUnit unit = LengthUnit::Mm;

  static constexpr std::string_view json_name = "UnitOverride";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &UnitOverride::side),
                      json::field("file", &UnitOverride::file),
                      json::field("unit", &UnitOverride::unit)};
  }
  bool operator==(const UnitOverride&) const = default;
};

// Counts of a side's files by role, in declaration order of the roles; a role without files has
// no entry. Read from text, a role given twice keeps its last count.
using RoleCounts = std::map<FileRole, std::uint64_t>;

// Reads a side from the copy of a member value that the reader of an internally tagged record
// keeps while it looks for the tag. Takes "a" or "b", or an object whose single member has one
// of them as key and null or an empty object as value; refusals carry no position.
Result<Side, json::Error> side_from_buffered(const json::Value& value);

}  // namespace kavrin_model::contract
