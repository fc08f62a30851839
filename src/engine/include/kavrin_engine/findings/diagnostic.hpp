#pragma once
// The one maker of a run's diagnostics: the registry decides the severity, the caller supplies
// the parameters and the places.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_model/contract/findings.hpp"

namespace kavrin_engine {

using kavrin_model::contract::Diagnostic;
using kavrin_model::contract::Scalar;
using kavrin_model::contract::SourceRef;

// One parameter of a diagnostic: its registered name and a text or a number.
using Param = std::pair<std::string, Scalar>;
Param param(std::string name, std::string_view text);
Param param(std::string name, double number);

// A diagnostic of `code`, a registry literal. The severity is the registry's, review when the
// registry names none. Parameters are sorted by name, a later one of the same name winning; a
// number that is not finite is kept as the nearest finite one (NaN as the largest), so that the
// result document stays readable. References keep their order; a PDF region whose box is not
// finite is kept as a reference to its file.
Diagnostic diagnostic(std::string_view code, const std::vector<Param>& params,
                      kavrin_model::contract::SourceRefs refs);

}  // namespace kavrin_engine
