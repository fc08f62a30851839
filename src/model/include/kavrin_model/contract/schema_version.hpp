#pragma once
// The "schema_version" member of the contract's documents: always written 1, read only from the
// integer 1.

#include <string>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

struct SchemaVersion {
  bool operator==(const SchemaVersion&) const = default;
};

// True for the JSON integer 1 written without sign, fraction or exponent.
bool is_supported_schema_version(const json::Value& value);

// "schema_version " followed by the refused value as compact text.
json::Error schema_version_refusal(const json::Value& value);

}  // namespace kavrin_model::contract

namespace kavrin_model::json {

template <>
struct Codec<contract::SchemaVersion> {
  template <class Src>
  static Result<contract::SchemaVersion, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(value, Codec<Value>::read(src));
    if (!contract::is_supported_schema_version(value)) {
      return fail(contract::schema_version_refusal(value));
    }
    return contract::SchemaVersion{};
  }
  static void write(std::string& out, contract::SchemaVersion) { out += '1'; }
  static Value to_value(contract::SchemaVersion) { return Value(Number::of_unsigned(1)); }
};

}  // namespace kavrin_model::json
