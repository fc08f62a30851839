#pragma once
// A pairing decision made by a person, and the reader of a list of them given as a whole text
// (the command line's decisions file).

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// Both names: the files are a pair. One name: that file has no counterpart. Neither: names no
// file, which the reader takes and the specification's value rules refuse. An empty name is
// present.
struct ManualMatch {
  std::optional<std::string> a;
  std::optional<std::string> b;

  static constexpr std::string_view json_name = "ManualMatch";
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &ManualMatch::a), json::field("b", &ManualMatch::b)};
  }
  bool operator==(const ManualMatch&) const = default;
};

// A whole text holding one JSON array of manual matches and nothing but white space after it.
Result<std::vector<ManualMatch>, json::Error> manual_matches_from_text(std::string_view text);

}  // namespace kavrin_model::contract
