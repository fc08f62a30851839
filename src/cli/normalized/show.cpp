#include <string>
#include <variant>

#include "kavrin_cli/normalized.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin::normalized {

std::string decimal(double value) {
  // The display form already has shortest digits without an exponent; it only marks whole
  // values with ".0", and a fraction in shortest digits never ends in 0.
  std::string text = kavrin_model::json::display_f64(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string show(const kavrin_model::contract::Value& value) {
  using kavrin_model::contract::Value;
  const auto* known = std::get_if<Value::Known>(&value.variant);
  if (known == nullptr) {
    return std::holds_alternative<Value::Unknown>(value.variant) ? "?" : "";
  }
  const auto& scalar = known->value.variant;
  if (const auto* text = std::get_if<std::string>(&scalar)) return *text;
  if (const auto* number = std::get_if<double>(&scalar)) return decimal(*number);
  return std::get<bool>(scalar) ? "true" : "false";
}

}  // namespace kavrin::normalized
