/*
 * Turns a run result into a JSON document with one row per match, the number of unmatched files
 * and a schema number. For each row, tokens() flattens the match's evidence, changes and quality
 * findings into one list of short strings. Changes go through token(), while evidence and quality
 * codes are shortened here. Rows keep the order of the matches.
 */
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_cli/normalized.hpp"
#include "kavrin_geom/numeric.hpp"
#include "last_segment.hpp"

namespace kavrin::normalized {
namespace {

namespace json = kavrin_model::json;
using kavrin_model::contract::Change;
using kavrin_model::contract::Diagnostic;
using kavrin_model::contract::Match;
using kavrin_model::contract::Transform;

constexpr double kDegreesPerRadian = 57.29577951308232;

// Evidence codes that show as their name without "evidence."; "evidence.rotated" shows its angle.
constexpr std::string_view kNamedEvidence[] = {
    "evidence.renamed",    "evidence.translated",     "evidence.reordered",
    "evidence.resegmented", "evidence.unit_converted",
};

// The turn in positive degrees, to three decimals; none without a transform.
double rotation_degrees(const std::optional<Transform>& transform) {
  // The sign is dropped and the value rounded, so -1.5707963 rad, about 89.9999985 degrees,
  // becomes 90 and shows as "rotated_90".
  const double radians = transform ? transform->rotation_rad : 0;
  return kavrin_geom::round_half_away(std::fabs(radians * kDegreesPerRadian) * 1000) / 1000;
}

// Gives nothing for evidence outside the known codes, and tokens() then leaves it out of the row.
std::optional<std::string> evidence_token(std::string_view code, const Match& match) {
  if (code == "evidence.rotated") return "rotated_" + decimal(rotation_degrees(match.transform));
  for (std::string_view named : kNamedEvidence) {
    if (code == named) return std::string(last_segment(code));
  }
  return std::nullopt;
}

std::string quality_token(std::string_view code) {
  if (code == "quality.possible_mirror") return "mirrored";
  return std::string(last_segment(code));
}

// The order is fixed: evidence, geometry, process, commercial, quality. Repeated findings are
// kept, so two added holes give two tokens.
json::Array tokens(const Match& match) {
  json::Array out;
  for (const auto& code : match.evidence) {
    if (auto t = evidence_token(code.text(), match)) out.emplace_back(std::move(*t));
  }
  for (const auto* list : {&match.geometry, &match.process, &match.commercial}) {
    for (const Change& change : *list) out.emplace_back(token(change));
  }
  for (const Diagnostic& finding : match.quality) out.emplace_back(quality_token(finding.code.text()));
  return out;
}

json::Value file_or_null(const std::optional<std::string>& file) {
  return file ? json::Value(*file) : json::Value(nullptr);
}

json::Value row(const Match& match) {
  const auto status_names = json_names(match.status);
  std::vector<json::Member> members;
  members.push_back({"after", file_or_null(match.after)});
  members.push_back({"before", file_or_null(match.before)});
  members.push_back({"changes", tokens(match)});
  // What counts is whether a key is set, not whether it has text: an empty part key gives an empty
  // id.
  members.push_back({"id", match.part_key ? *match.part_key : std::string(match.id.text())});
  // The status value is used as an index, so the names must stand in the order of the enumerators.
  members.push_back(
      {"status", std::string(status_names[static_cast<std::size_t>(match.status)])});
  return json::Object::from_members(std::move(members));
}

}  // namespace

json::Value export_result(const kavrin_model::contract::RunResult& result) {
  json::Array rows;
  rows.reserve(result.matches.size());
  for (const Match& match : result.matches) rows.push_back(row(match));
  // Counts files of both sides together: one in a and two in b give 3.
  const std::size_t extra = result.unmatched.a.size() + result.unmatched.b.size();
  std::vector<json::Member> members;
  members.push_back({"extra", json::Number::of_unsigned(extra)});
  members.push_back({"rows", std::move(rows)});
  members.push_back({"schema", json::Number::of_unsigned(1)});
  return json::Object::from_members(std::move(members));
}

}  // namespace kavrin::normalized
