#pragma once
// A cost profile: the rates with which a run estimates what a part costs to cut, and its rows of
// material and cutting rates. Absent amounts have no default; rows keep the order given, since
// the first row that fits a part is the one used.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/currency.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

struct MaterialRate {
  std::string name;
  std::optional<double> density_kg_m3;
  std::optional<double> price_per_kg;  // in the currency of the enclosing profile

  static constexpr std::string_view json_name = "MaterialRate";
  static constexpr auto json_fields() {
    return std::tuple{json::field("name", &MaterialRate::name),
                      json::field("density_kg_m3", &MaterialRate::density_kg_m3),
                      json::field("price_per_kg", &MaterialRate::price_per_kg)};
  }
  bool operator==(const MaterialRate&) const = default;
};

struct CuttingRate {
  std::string material;  // compared with the name of a material row
  double thickness_mm = 0;
  double feed_mm_min = 0;
  double pierce_s = 0;

  static constexpr std::string_view json_name = "CuttingRate";
  static constexpr auto json_fields() {
    return std::tuple{json::field("material", &CuttingRate::material),
                      json::field("thickness_mm", &CuttingRate::thickness_mm),
                      json::field("feed_mm_min", &CuttingRate::feed_mm_min),
                      json::field("pierce_s", &CuttingRate::pierce_s)};
  }
  bool operator==(const CuttingRate&) const = default;
};

struct CostProfile {
  std::string id;  // any text, the empty one included
  Currency currency;
  std::optional<double> machine_per_hour;  // per hour of cutting time
  std::optional<double> setup;             // once per order
  std::optional<double> surcharge_per_piece;
  std::vector<MaterialRate> materials;
  std::vector<CuttingRate> cutting;

  static constexpr std::string_view json_name = "CostProfile";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &CostProfile::id),
                      json::field("currency", &CostProfile::currency),
                      json::field("machine_per_hour", &CostProfile::machine_per_hour),
                      json::field("setup", &CostProfile::setup),
                      json::field("surcharge_per_piece", &CostProfile::surcharge_per_piece),
                      json::field("materials", &CostProfile::materials),
                      json::field("cutting", &CostProfile::cutting)};
  }
  bool operator==(const CostProfile&) const = default;
};

// True when the text holds a character that is not white space by the Unicode White_Space
// property (bytes that are not UTF-8 count as such characters): what a material name needs.
bool has_non_white_space(std::string_view text);

}  // namespace kavrin_model::contract
