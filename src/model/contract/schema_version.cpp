/*
 * Accepts a schema version only when the JSON value is an unsigned number equal to 1, and names
 * the rejected value in the refusal message.
 */
#include "kavrin_model/contract/schema_version.hpp"

namespace kavrin_model::contract {

bool is_supported_schema_version(const json::Value& value) {
  const json::Number* n = value.as_number();
  return n != nullptr && n->kind == json::Number::Kind::Unsigned && n->u == 1;
}

json::Error schema_version_refusal(const json::Value& value) {
  std::string message = "schema_version ";
  json::write_value(message, value);
  return json::Error{std::move(message)};
}

}  // namespace kavrin_model::contract
