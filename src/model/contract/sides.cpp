/*
 * Reads a `Side` from an already parsed value through `json::from_buffered`.
 */
#include "kavrin_model/contract/sides.hpp"

namespace kavrin_model::contract {

Result<Side, json::Error> side_from_buffered(const json::Value& value) {
  return json::from_buffered<Side>(value);
}

}  // namespace kavrin_model::contract
