#pragma once
// Which delivered files are solid models.

#include <string_view>

namespace kavrin_engine::solids {

// The lower-cased name (full Unicode lower-casing) ends in ".step", ".stp" or ".p21".
bool is_model(std::string_view name);

}  // namespace kavrin_engine::solids
