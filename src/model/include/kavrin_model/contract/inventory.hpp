#pragma once
// What each delivery of a run held: its number of files, their counts by role and the files that
// could not be read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

// As the run engine fills it, by_role always holds part_drawing and bom (0 where there are none)
// and other roles only with a count of at least 1, the counts add up to files, and unreadable is
// sorted by bytes with each name once. The readers enforce none of this.
struct SideInventory {
  std::uint64_t files = 0;
  RoleCounts by_role;
  std::vector<std::string> unreadable;

  static constexpr std::string_view json_name = "SideInventory";
  static constexpr auto json_fields() {
    return std::tuple{json::field("files", &SideInventory::files),
                      json::field("by_role", &SideInventory::by_role),
                      json::field("unreadable", &SideInventory::unreadable)};
  }
  bool operator==(const SideInventory&) const = default;
};

// No side A inventory for a run of one delivery.
struct Inventory {
  std::optional<SideInventory> a;
  SideInventory b;

  static constexpr std::string_view json_name = "Inventory";
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &Inventory::a), json::field("b", &Inventory::b)};
  }
  bool operator==(const Inventory&) const = default;
};

}  // namespace kavrin_model::contract
