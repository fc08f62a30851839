#pragma once
// The laser-cutting cost estimate of one position: side A, side B and their difference, each in
// six figures that hold a number or name the inputs that were missing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "kavrin_model/contract/currency.hpp"
#include "kavrin_model/json/union.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// An input whose lack kept a figure from being calculated; declaration order is comparison
// order. CommonCurrency: the sides are in different currencies (money figures of a delta).
// OutOfRange: a computed figure was not a finite number.
enum class MissingInput : std::uint8_t {
  NetArea, CutLength, Thickness, Pierces, Quantity, Density, MaterialPrice,
  Feed, PierceTime, MachineRate, Surcharge, Setup, CommonCurrency, OutOfRange,
};

constexpr auto json_names(MissingInput) {
  return std::array<std::string_view, 14>{
      "net_area",        "cut_length",  "thickness",   "pierces",      "quantity",  "density",
      "material_price",  "feed",        "pierce_time", "machine_rate", "surcharge", "setup",
      "common_currency", "out_of_range"};
}

// The variants of a Figure, defined apart so that their member initializers are complete where
// the variant is declared; name them Figure::Value and Figure::NotCalculated.
namespace figure {

struct Value {
  double value = 0;  // finite; may be negative in a delta

  static constexpr std::string_view json_name = "Figure::Value";
  static constexpr auto json_fields() { return std::tuple{json::field("value", &Value::value)}; }
  bool operator==(const Value&) const = default;
};
struct NotCalculated {
  std::vector<MissingInput> not_calculated;  // the run engine writes each once, in order

  static constexpr std::string_view json_name = "Figure::NotCalculated";
  static constexpr auto json_fields() {
    return std::tuple{json::field("not_calculated", &NotCalculated::not_calculated)};
  }
  bool operator==(const NotCalculated&) const = default;
};

}  // namespace figure

// In JSON {"value": number} or {"not_calculated": [names]}; the key tells the variant.
struct Figure {
  using Value = figure::Value;
  using NotCalculated = figure::NotCalculated;

  std::variant<Value, NotCalculated> variant;

  // True for a value, and for a list that names at least one input and none twice (in any
  // order).
  bool names_each_missing_input_once() const;

  static constexpr std::string_view json_name = "Figure";
  static constexpr bool json_untagged = true;
  bool operator==(const Figure&) const = default;
};

// The four money figures are in currency; in a delta the currency of b.
struct Estimate {
  Currency currency;
  Figure mass_kg;  // one piece
  Figure cut_time_min;
  Figure material_cost;
  Figure machine_cost;
  Figure piece_cost;
  Figure order_cost;  // the whole position

  static constexpr std::string_view json_name = "Estimate";
  static constexpr auto json_fields() {
    return std::tuple{json::field("currency", &Estimate::currency),
                      json::field("mass_kg", &Estimate::mass_kg),
                      json::field("cut_time_min", &Estimate::cut_time_min),
                      json::field("material_cost", &Estimate::material_cost),
                      json::field("machine_cost", &Estimate::machine_cost),
                      json::field("piece_cost", &Estimate::piece_cost),
                      json::field("order_cost", &Estimate::order_cost)};
  }
  bool operator==(const Estimate&) const = default;
};

// An absent side could not be estimated; the run engine sets delta (b minus a, figure by figure)
// exactly when both are present.
struct Costs {
  std::optional<Estimate> a;
  std::optional<Estimate> b;
  std::optional<Estimate> delta;

  static constexpr std::string_view json_name = "Costs";
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &Costs::a), json::field("b", &Costs::b),
                      json::field("delta", &Costs::delta)};
  }
  bool operator==(const Costs&) const = default;
};

// The check of a stored result: every figure of a, b and delta, in that order, names each missing
// input once. Fails with "a figure without a value names each missing input once".
kavrin_model::Status<std::string> check_figures(const Costs& costs);

}  // namespace kavrin_model::contract
