#pragma once
// One delivery that a run compares: its label, the container it came in and the content id of
// its files.

#include <array>
#include <string_view>
#include <tuple>

#include "kavrin_model/contract/identifiers.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// Any label may stand on either side; the default specification labels its baseline Offer and
// its candidate Order, or Single when there is no baseline.
enum class InputLabel { Offer, Order, RevisionA, RevisionB, Single };

constexpr auto json_names(InputLabel) {
  return std::array<std::string_view, 5>{"offer", "order", "revision_a", "revision_b", "single"};
}

enum class InputKind { Zip, Folder, File };

constexpr auto json_names(InputKind) {
  return std::array<std::string_view, 3>{"zip", "folder", "file"};
}

struct RunInput {
  InputLabel label = InputLabel::Offer;
  InputKind kind = InputKind::Zip;
  ContentId content_id;

  static constexpr std::string_view json_name = "RunInput";
  static constexpr auto json_fields() {
    return std::tuple{json::field("label", &RunInput::label), json::field("kind", &RunInput::kind),
                      json::field("content_id", &RunInput::content_id)};
  }
  bool operator==(const RunInput&) const = default;
};

}  // namespace kavrin_model::contract
