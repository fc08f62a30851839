#pragma once
// The last step of reading a quantity or thickness, shared by the interpretation and its tests.

#include <string_view>

#include "kavrin_engine/bom/bom.hpp"

namespace kavrin_engine::bom {

// Reads `cleaned` (the result of number_like) with `sign` ('.' or ',') as its decimal sign: the
// other separator is grouping and dropped. Unreadable unless a finite number remains.
Number number_with_sign(std::string_view cleaned, char sign);

}  // namespace kavrin_engine::bom
