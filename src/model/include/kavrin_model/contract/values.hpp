#pragma once
// The typed data of findings: a Scalar (truth value, number or text) and the before or after
// Value of a change (a known scalar, unknown or empty).

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "kavrin_model/json/union.hpp"

namespace kavrin_model::contract {

// In JSON true or false, a number (always written in floating-point form, 3 as 3.0; not finite
// as null) or a string, without a tag. Integers are held as doubles.
struct Scalar {
  std::variant<bool, double, std::string> variant;

  // "boolean", "number" or "string": the type names of the code registry.
  std::string_view type_name() const;

  static constexpr std::string_view json_name = "Scalar";
  static constexpr bool json_untagged = true;
  bool operator==(const Scalar&) const = default;
};

// The parameters of a diagnostic, by name in byte order.
using Params = std::map<std::string, Scalar>;

// In JSON an object whose member "state" names the variant.
struct Value {
  struct Known {
    Scalar value;

    static constexpr std::string_view json_tag_value = "known";
    static constexpr std::string_view json_name = "Value::Known";
    static constexpr std::string_view json_kind = "struct variant";
    static constexpr auto json_fields() { return std::tuple{json::field("value", &Known::value)}; }
    bool operator==(const Known&) const = default;
  };
  // Not determined.
  struct Unknown {
    static constexpr std::string_view json_tag_value = "unknown";
    bool operator==(const Unknown&) const = default;
  };
  // There is no value.
  struct Empty {
    static constexpr std::string_view json_tag_value = "empty";
    bool operator==(const Empty&) const = default;
  };

  std::variant<Known, Unknown, Empty> variant;

  static constexpr std::string_view json_name = "Value";
  static constexpr std::string_view json_tag = "state";
  bool operator==(const Value&) const = default;
};

}  // namespace kavrin_model::contract
