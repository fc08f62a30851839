#pragma once
// What the code registry says about a code, in the contract's enumerations.

#include <string_view>

#include "kavrin_model/contract/severity_and_unit.hpp"

namespace kavrin_engine::findings {

// The severity the registry names for a diagnostic code; review when it names none it knows.
kavrin_model::contract::Severity registered_severity(std::string_view code);

// The unit the registry names for a change code; none when it names none it knows.
kavrin_model::contract::Unit registered_unit(std::string_view code);

}  // namespace kavrin_engine::findings
