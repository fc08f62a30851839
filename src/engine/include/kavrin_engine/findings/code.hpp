#pragma once
// Codes named in the program text: every finding, evidence and confidence code the engine emits
// is a literal of the code registry.

#include <string_view>

#include "kavrin_model/contract/text_types.hpp"

namespace kavrin_engine {

// The Code of a registry literal. A text that is not of the dotted code form is a fault of the
// program, not of its input, and stops it.
kavrin_model::contract::Code code(std::string_view literal);

}  // namespace kavrin_engine
