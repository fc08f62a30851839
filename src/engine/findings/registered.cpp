/*
 * Looks a code up in the registry and turns the severity or unit name of its entry into an
 * enumerator, falling back to Review or None when there is no entry, no name or no match.
 */
#include "registered.hpp"

#include <optional>
#include <string>

#include "kavrin_model/codes/registry.hpp"

namespace kavrin_engine::findings {

namespace {

using kavrin_model::contract::Severity;
using kavrin_model::contract::Unit;

// The enumerator whose JSON name is `name`.
template <class E>
std::optional<E> named(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const auto names = json_names(E{});
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The position is cast straight to the enumerator, so the names must stand in enumerator order
    // from 0.
    if (names[i] == *name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

Severity registered_severity(std::string_view code) {
  const kavrin_model::codes::Entry* entry = kavrin_model::codes::find(code);
  return (entry ? named<Severity>(entry->severity) : std::nullopt).value_or(Severity::Review);
}

Unit registered_unit(std::string_view code) {
  const kavrin_model::codes::Entry* entry = kavrin_model::codes::find(code);
  return (entry ? named<Unit>(entry->unit) : std::nullopt).value_or(Unit::None);
}

}  // namespace kavrin_engine::findings
