#pragma once
// Reading the fields of a kv_call operation: each into its form, the first missing or malformed
// one refused with its name.

#include <string>
#include <string_view>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/answer.hpp"

namespace kavrin_wasm::fields {

namespace json = kavrin_model::json;

// The field `name` read into T; the error is the refusal.
template <class T>
kavrin_model::Result<T, std::string> read(const json::Object& op, std::string_view name) {
  const json::Value* value = op.find(name);
  if (!value) return kavrin_model::fail(answer::invalid(name));
  auto read = json::from_value<T>(*value);
  if (!read) {
    return kavrin_model::fail(answer::invalid(std::string(name) + ": " + read.error().display()));
  }
  return std::move(read).value();
}

// The field `name` as it stands, whatever its form.
inline kavrin_model::Result<const json::Value*, std::string> raw(const json::Object& op,
                                                                  std::string_view name) {
  const json::Value* value = op.find(name);
  if (!value) return kavrin_model::fail(answer::invalid(name));
  return value;
}

// The field `name` as its compact JSON text, for readers that take text.
inline kavrin_model::Result<std::string, std::string> text(const json::Object& op,
                                                           std::string_view name) {
  auto value = raw(op, name);
  if (!value) return kavrin_model::fail(value.error());
  std::string out;
  json::write_value(out, **value);
  return out;
}

}  // namespace kavrin_wasm::fields
