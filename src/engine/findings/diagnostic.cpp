/*
 * Builds diagnostics. The code text gives both the code and the severity, parameters are gathered
 * by name, and numbers or PDF regions that are not finite are replaced before they are stored.
 */
#include "kavrin_engine/findings/diagnostic.hpp"

#include <cmath>
#include <limits>

#include "finite.hpp"
#include "kavrin_engine/findings/code.hpp"
#include "registered.hpp"

namespace kavrin_engine {

namespace {

double nearest_finite(double v) {
  constexpr double largest = std::numeric_limits<double>::max();
  // NaN is not infinite, so without this line the next one would return it unchanged.
  if (std::isnan(v)) return largest;
  return std::isinf(v) ? std::copysign(largest, v) : v;
}

}  // namespace

Param param(std::string name, std::string_view text) {
  return {std::move(name), Scalar{std::string(text)}};
}

Param param(std::string name, double number) { return {std::move(name), Scalar{number}}; }

Diagnostic diagnostic(std::string_view code_text, const std::vector<Param>& params,
                      kavrin_model::contract::SourceRefs refs) {
  Diagnostic d;
  d.code = code(code_text);
  d.severity = findings::registered_severity(code_text);
  kavrin_model::contract::Params sorted;
  for (const auto& [name, value] : params) {
    Scalar kept = value;
    if (auto* number = std::get_if<double>(&kept.variant)) *number = nearest_finite(*number);
    // A repeated name overwrites the earlier value: count 1 followed by count 2 leaves 2.
    sorted.insert_or_assign(name, std::move(kept));
  }
  d.params = std::move(sorted);
  findings::keep_finite(refs);
  d.source_refs = std::move(refs);
  return d;
}

}  // namespace kavrin_engine
