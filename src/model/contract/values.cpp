/*
 * Names the kind of value a Scalar holds.
 */
#include "kavrin_model/contract/values.hpp"

namespace kavrin_model::contract {

std::string_view Scalar::type_name() const {
  // Indexed by the variant's alternative, so the order here must match its order of types.
  static constexpr std::string_view names[] = {"boolean", "number", "string"};
  return names[variant.index()];
}

}  // namespace kavrin_model::contract
