#include "kavrin_model/contract/sides.hpp"

namespace kavrin_model::contract {

Result<Side, json::Error> side_from_buffered(const json::Value& value) {
  using Codec = json::Codec<Side>;
  if (const std::string* name = value.as_string()) return Codec::lookup(*name);
  const json::Object* object = value.as_object();
  if (object == nullptr) return fail(json::ValueReader(value).invalid_type("string or map"));
  if (object->size() != 1) {
    return fail(json::Error{"invalid value: map, expected map with a single key"});
  }
  const json::Member& member = *object->begin();
  KAVRIN_TRY_ASSIGN(side, Codec::lookup(member.key));
  const json::Object* unit = member.value.as_object();
  if (member.value.is_null() || (unit != nullptr && unit->empty())) return side;
  return fail(json::ValueReader(member.value).invalid_type("unit"));
}

}  // namespace kavrin_model::contract
