#pragma once
// The title block of a sheet: drawing number, part number, revision, sheet number, material,
// thickness, scale and date, each found after a printed label in one of six languages, without
// knowing where the title block stands.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/text.hpp"

namespace kavrin_sheets::title {

enum class TitleField : std::uint8_t {
  Number = 0,
  Part = 1,
  Revision = 2,
  Sheet = 3,
  Material = 4,
  Thickness = 5,
  Scale = 6,
  Date = 7,
};

// The field's name in findings, by value.
inline constexpr std::array<std::string_view, 8> kFieldNames = {
    "number", "part", "revision", "sheet", "material", "thickness", "scale", "date"};
inline std::string_view name_of(TitleField f) { return kFieldNames[static_cast<std::size_t>(f)]; }

// The statement a change of the field makes.
text::Statement statement_of(TitleField f);

struct Candidate {
  std::string value;  // never empty
  Box box{};          // of the line the value was read from
  bool operator==(const Candidate&) const = default;
};

struct Said {
  enum class Kind : std::uint8_t { Nothing, One, Ambiguous };
  Kind kind = Kind::Nothing;
  std::optional<Candidate> first;  // with One and Ambiguous
};

struct Title {
  // Each field with at least one candidate, its candidates in the order found, no two with the
  // same value and box.
  std::map<TitleField, std::vector<Candidate>> fields;

  // One when every candidate's value equals the first's but for ASCII case.
  Said said(TitleField field) const;
  bool operator==(const Title&) const = default;
};

struct SheetPosition {
  std::uint32_t sheet = 0;           // at least 1
  std::optional<std::uint32_t> of;   // when present, at least `sheet`
  bool operator==(const SheetPosition&) const = default;
};

// Where a bare label looks for its value: to the right on its baseline, else just below.
inline constexpr double kRightMostMm = 60;
inline constexpr double kBaselineShare = 0.5;  // of the label's size
inline constexpr double kBelowSizes = 4;       // of the larger size
inline constexpr double kBelowColumnMm = 3;

// The title fields of a sheet's lines (in the order text::lines gives).
Title read(const std::vector<text::Line>& lines);

// The field whose label begins the text, and the value after it (part of `text`).
std::optional<std::pair<TitleField, std::string_view>> labelled(std::string_view text);

// The one field the labelled pieces of a text name.
std::optional<TitleField> field_of(std::string_view text);

// The pieces of a text between ";", "|" and "·", each trimmed of white space, empty ones kept.
std::vector<std::string_view> pieces(std::string_view text);

// Equal byte for byte once "A" to "Z" are taken as "a" to "z".
bool same_but_ascii_case(std::string_view a, std::string_view b);

// A sheet number such as "2/3" or "2 von 3".
std::optional<SheetPosition> sheet_number(std::string_view text);

}  // namespace kavrin_sheets::title
