#pragma once

#include <string_view>

namespace kavrin_model::codes {

// The text of contracts/v1/codes.json, compiled into the library byte for byte at build time.
std::string_view stored_document();

}  // namespace kavrin_model::codes
