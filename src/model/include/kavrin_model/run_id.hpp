#pragma once
// The run identifier: a digest of a specification's compact text and the engine's version.

#include <string>
#include <string_view>

#include "kavrin_model/contract/run_spec.hpp"

namespace kavrin_model {

// The version of this engine; it enters every run identifier.
inline constexpr std::string_view kEngineVersion = "0.1.0";

// "r_" and 26 base32 characters over the compact text of `spec` and kEngineVersion.
std::string run_id(const contract::RunSpec& spec);

}  // namespace kavrin_model
