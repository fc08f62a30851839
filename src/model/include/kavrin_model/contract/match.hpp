#pragma once
// One position of a comparison: the file of each delivery (or of one only), on what ground they
// were paired, the placement between their drawings, the verdict, what changed, the findings,
// the decisions taken on it, the measured facts of both drawings and the cost estimates.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/change_list.hpp"
#include "kavrin_model/contract/cost_estimate.hpp"
#include "kavrin_model/contract/findings.hpp"
#include "kavrin_model/contract/identifiers.hpp"
#include "kavrin_model/contract/outline.hpp"
#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/contract/text_types.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// bytes: identical file bytes; geometry: likeness of the drawings; manual: a manual match of the
// run specification; none: the position has no pair.
enum class MatchBasis { BomKey, Bytes, Geometry, Name, Manual, None };

constexpr auto json_names(MatchBasis) {
  return std::array<std::string_view, 6>{"bom_key", "bytes", "geometry", "name", "manual", "none"};
}

// Also the action of a review entry; rematched: the pairing was set by hand.
enum class Action { Confirmed, Deferred, Query, Rematched };

constexpr auto json_names(Action) {
  return std::array<std::string_view, 4>{"confirmed", "deferred", "query", "rematched"};
}

// Another candidate partner that the pairing weighed.
struct Alternative {
  Side side = Side::A;  // the delivery the candidate file lies in
  std::string file;
  double score = 0;
  std::vector<Code> reasons;  // evidence codes

  // A stored score lies in 0..1; not a number fails.
  bool score_in_range() const { return score >= 0 && score <= 1; }

  static constexpr std::string_view json_name = "Alternative";
  static constexpr auto json_fields() {
    return std::tuple{
        json::field("side", &Alternative::side), json::field("file", &Alternative::file),
        json::field("score", &Alternative::score), json::field("reasons", &Alternative::reasons)};
  }
  bool operator==(const Alternative&) const = default;
};

// The rigid placement of drawing B onto drawing A.
struct Transform {
  double rotation_rad = 0;
  std::array<double, 2> translation_mm{};  // x, y
  bool mirrored = false;                   // B is a mirror image of A

  static constexpr std::string_view json_name = "Transform";
  static constexpr auto json_fields() {
    return std::tuple{json::field("rotation_rad", &Transform::rotation_rad),
                      json::field("translation_mm", &Transform::translation_mm),
                      json::field("mirrored", &Transform::mirrored)};
  }
  bool operator==(const Transform&) const = default;
};

// A decision on the whole position, or on the one change change_id names.
struct Decision {
  std::optional<ChangeId> change_id;
  std::uint32_t report_version = 0;  // at least 1 in a stored result
  Action action = Action::Confirmed;
  std::string note;  // may be empty

  static constexpr std::string_view json_name = "Decision";
  static constexpr auto json_fields() {
    return std::tuple{json::field("change_id", &Decision::change_id),
                      json::field("report_version", &Decision::report_version),
                      json::field("action", &Decision::action),
                      json::field("note", &Decision::note)};
  }
  bool operator==(const Decision&) const = default;
};

// The measured facts of one drawing, in mm and mm².
struct Metrics {
  double net_area_mm2 = 0;       // outlines minus holes
  double bounding_area_mm2 = 0;  // the rectangle around the part
  double cut_length_mm = 0;
  double raw_cut_length_mm = 0;  // as drawn, duplicates included
  double etch_length_mm = 0;
  std::uint32_t pierces = 0;

  // The rule a stored record keeps: the five figures finite and not below zero (minus zero
  // passes); pierces has none.
  bool figures_valid() const {
    for (double v :
         {net_area_mm2, bounding_area_mm2, cut_length_mm, raw_cut_length_mm, etch_length_mm}) {
      if (!std::isfinite(v) || v < 0) return false;
    }
    return true;
  }

  static constexpr std::string_view json_name = "Metrics";
  static constexpr auto json_fields() {
    return std::tuple{json::field("net_area_mm2", &Metrics::net_area_mm2),
                      json::field("bounding_area_mm2", &Metrics::bounding_area_mm2),
                      json::field("cut_length_mm", &Metrics::cut_length_mm),
                      json::field("raw_cut_length_mm", &Metrics::raw_cut_length_mm),
                      json::field("etch_length_mm", &Metrics::etch_length_mm),
                      json::field("pierces", &Metrics::pierces)};
  }
  bool operator==(const Metrics&) const = default;
};

// The facts of the drawings of side A and side B, each absent when there are none.
struct MetricsPair {
  std::optional<Metrics> a;
  std::optional<Metrics> b;

  static constexpr std::string_view json_name = "MetricsPair";
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &MetricsPair::a), json::field("b", &MetricsPair::b)};
  }
  bool operator==(const MetricsPair&) const = default;
};

// The run engine makes the id with ids::stable_id("m", {part key, file of A, file of B}), an
// absent part counting as the empty text.
struct Match {
  MatchId id;
  std::optional<std::string> part_key;  // absent when no bill-of-materials row stands behind it
  std::optional<std::string> before;    // the file of delivery A
  std::optional<std::string> after;     // the file of delivery B
  MatchBasis match_basis = MatchBasis::None;
  std::vector<Alternative> alternatives;
  std::optional<Transform> transform;
  Status status = Status::Same;
  ChangeList geometry;
  ChangeList process;     // layers, texts
  ChangeList commercial;  // fields of the bills of materials
  std::vector<Diagnostic> quality;
  std::vector<Code> evidence;
  std::vector<Decision> decisions;  // for one change the last one naming it stands
  MetricsPair metrics;
  std::optional<Costs> cost;

  static constexpr std::string_view json_name = "Match";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &Match::id),
                      json::field("part_key", &Match::part_key),
                      json::field("before", &Match::before),
                      json::field("after", &Match::after),
                      json::field("match_basis", &Match::match_basis),
                      json::field("alternatives", &Match::alternatives),
                      json::field("transform", &Match::transform),
                      json::field("status", &Match::status),
                      json::field("geometry", &Match::geometry),
                      json::field("process", &Match::process),
                      json::field("commercial", &Match::commercial),
                      json::field("quality", &Match::quality),
                      json::field("evidence", &Match::evidence),
                      json::field("decisions", &Match::decisions),
                      json::field("metrics", &Match::metrics),
                      json::field("cost", &Match::cost)};
  }
  bool operator==(const Match&) const = default;
};

}  // namespace kavrin_model::contract
