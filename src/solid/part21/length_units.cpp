// The declared length units: one pass over the statements, keeping the unit context's
// references and the length units by entity number.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "kavrin_model/decimal.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_solid/part21.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_solid::part21 {

namespace {

// The text after the first "(" from `from` up to the next ")" (or the end); none without "(".
std::optional<std::string_view> parenthesised(std::string_view statement, std::size_t from) {
  // Starting at the keyword skips parentheses that belong to earlier parts of the same statement.
  const auto open = statement.find('(', from);
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view inside = statement.substr(open + 1);
  // The first ")" ends the text even when parentheses are nested: "((#11,#13))" gives "(#11,#13".
  // Without a ")", find returns npos and the minimum takes the whole rest.
  return inside.substr(0, std::min(inside.find(')'), inside.size()));
}

// The references of a unit context: every "#" number in its first parentheses. A writer may
// break the list after a comma, so all ASCII white space goes with "(" and ",".
void add_references(std::string_view statement, std::size_t keyword,
                    std::vector<std::uint64_t>& references) {
  const auto inside = parenthesised(statement, keyword);
  if (!inside) return;
  std::string_view rest = *inside;
  auto hash = rest.find('#');
  while (hash != std::string_view::npos) {
    // Each round drops the text through one "#" and reads up to the next. For "(#11,#13" the parts
    // are "11," and "13", which give 11 and 13 once the comma is stripped.
    rest.remove_prefix(hash + 1);
    hash = rest.find('#');
    std::string_view part = rest.substr(0, std::min(hash, rest.size()));
    while (!part.empty() && (part.back() == '(' || part.back() == ',' || part.back() == ' ' ||
                             part.back() == '\t' || part.back() == '\n' || part.back() == '\r' ||
                             part.back() == '\f' || part.back() == '\v')) {
      part.remove_suffix(1);
    }
    // A part that is no unsigned 64-bit number is skipped without ending the scan.
    if (auto n = kavrin_model::parse_decimal_u64(kavrin_text::trim_white_space(part))) references.push_back(*n);
  }
}

// Names an SI unit by its prefix, the text before the first comma in the parentheses. White space
// is removed first, so ".MILLI. ,\n .METRE." is read like ".MILLI.,.METRE.". An unlisted prefix,
// or a statement without parentheses, gives "other".
std::string si_unit_name(std::string_view statement, std::size_t keyword) {
  const auto inside = parenthesised(statement, keyword);
  if (!inside) return "other";
  std::string collected;
  for (std::string_view rest = *inside; !rest.empty();) {
    // Steps by whole code points, so that white space outside ASCII is recognised and no
    // multi-byte character is split.
    const auto c = kavrin_model::read_utf8(rest);
    if (!kavrin_text::is_white_space(c.code_point)) collected.append(rest.substr(0, c.length));
    rest.remove_prefix(c.length);
  }
  const std::string prefix = collected.substr(0, collected.find(','));
  if (prefix == ".MILLI.") return "mm";
  if (prefix == ".CENTI.") return "cm";
  if (prefix == ".DECI.") return "dm";
  if (prefix == ".KILO.") return "km";
  if (prefix == ".MICRO.") return "\xC2\xB5m";
  // "$" stands where the prefix is left out, hence the plain metre.
  if (prefix == "$") return "m";
  return "other";
}

// The unit a length-unit statement defines, with its entity number.
std::optional<std::pair<std::uint64_t, std::string>> length_unit(std::string_view statement) {
  const auto equals = statement.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Trimming comes first so that "#12 " and "#12" both leave 12. A left side that is not a number
  // drops the statement.
  std::string_view left = kavrin_text::trim_white_space(statement.substr(0, equals));
  while (left.starts_with('#')) left.remove_prefix(1);
  const auto number = kavrin_model::parse_decimal_u64(left);
  if (!number) return std::nullopt;
  const std::string_view right = statement.substr(equals + 1);
  // A conversion-based unit is named by its first quoted string, trimmed and lowercased, so 'INCH'
  // becomes "inch". Without an apostrophe the search falls through to SI_UNIT.
  if (const auto keyword = right.find("CONVERSION_BASED_UNIT"); keyword != std::string_view::npos) {
    const std::string_view from = right.substr(keyword);
    const auto first = from.find('\'');
    if (first != std::string_view::npos) {
      std::string_view name = from.substr(first + 1);
      name = name.substr(0, std::min(name.find('\''), name.size()));
      std::string lower;
      kavrin_text::append_lower_full(lower, kavrin_text::trim_white_space(name));
      return std::pair{*number, std::move(lower)};
    }
  }
  if (const auto keyword = right.find("SI_UNIT"); keyword != std::string_view::npos) {
    return std::pair{*number, si_unit_name(right, keyword)};
  }
  return std::pair{*number, std::string("other")};
}

}  // namespace

// Returns the names of the length units without duplicates. Units named by a unit context come in
// the order of its references; without references, all length units come in the order of their
// entity numbers.
std::vector<std::string> length_units(std::string_view text) {
  std::vector<std::uint64_t> references;
  std::map<std::uint64_t, std::string> units;
  bool in_string = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled apostrophe flips the state twice, so a ";" later in the same string is still seen
    // as text.
    if (c == '\'') {
      in_string = !in_string;
      continue;
    }
    if (c != ';' || in_string) continue;
    const std::string_view statement = kavrin_text::trim_white_space(text.substr(start, i - start));
    start = i + 1;
    // Tested before LENGTH_UNIT, so a context statement adds references and is not read as a unit
    // itself.
    if (const auto keyword = statement.find("GLOBAL_UNIT_ASSIGNED_CONTEXT");
        keyword != std::string_view::npos) {
      add_references(statement, keyword, references);
    } else if (statement.find("LENGTH_UNIT") != std::string_view::npos) {
      // A later statement with the same entity number replaces the earlier name.
      if (auto unit = length_unit(statement)) units[unit->first] = std::move(unit->second);
    }
  }
  std::vector<std::string> names;
  const auto add = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  // Resolved after the whole pass, because a context may stand before the units it refers to.
  // References to anything but a length unit find no entry and are passed over.
  if (!references.empty()) {
    for (std::uint64_t reference : references) {
      if (auto it = units.find(reference); it != units.end()) add(it->second);
    }
  } else {
    for (const auto& [number, name] : units) add(name);
  }
  return names;
}

}  // namespace kavrin_solid::part21
