#pragma once
// How closely drawings are compared (the tolerance profile) and which placement differences
// between the deliveries a run is specified to allow (the transforms).

#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// Two absolute lengths in millimetres: up to `compare_abs_mm` two measures count as equal, up to
// `notice_abs_mm` a difference counts as minor. The `id` names the profile and changes nothing.
struct ToleranceProfile {
  std::string id;
  double compare_abs_mm = 0;
  double notice_abs_mm = 0;

  static constexpr std::string_view json_name = "ToleranceProfile";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &ToleranceProfile::id),
                      json::field("compare_abs_mm", &ToleranceProfile::compare_abs_mm),
                      json::field("notice_abs_mm", &ToleranceProfile::notice_abs_mm)};
  }
  bool operator==(const ToleranceProfile&) const = default;
};

enum class MirrorPolicy { Report, Forbid };

constexpr auto json_names(MirrorPolicy) {
  return std::array<std::string_view, 2>{"report", "forbid"};
}

// A single value; the key that holds it is still required.
enum class ScalePolicy { Forbid };

constexpr auto json_names(ScalePolicy) { return std::array<std::string_view, 1>{"forbid"}; }

struct Transforms {
  bool rotation = false;
  bool translation = false;
  MirrorPolicy mirror = MirrorPolicy::Report;
  ScalePolicy scale = ScalePolicy::Forbid;

  static constexpr std::string_view json_name = "Transforms";
  static constexpr auto json_fields() {
    return std::tuple{json::field("rotation", &Transforms::rotation),
                      json::field("translation", &Transforms::translation),
                      json::field("mirror", &Transforms::mirror),
                      json::field("scale", &Transforms::scale)};
  }
  bool operator==(const Transforms&) const = default;
};

}  // namespace kavrin_model::contract
