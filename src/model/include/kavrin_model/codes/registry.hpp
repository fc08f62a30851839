#pragma once
// The code registry: every code the engine may emit, with its class, the unit of a change's
// values, the severity of a diagnostic and the typed parameters a diagnostic carries. Read once
// per process from the compiled-in contracts/v1/codes.json, read-only from then on.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::codes {

enum class Class { Change, Diagnostic, Evidence, Confidence };

constexpr auto json_names(Class) {
  return std::array<std::string_view, 4>{"change", "diagnostic", "evidence", "confidence"};
}

// The name messages about a code of the wrong class show.
std::string_view display_name(Class cls);

struct Entry {
  Class cls = Class::Change;
  std::optional<std::string> unit;      // change codes: a Unit name
  std::optional<std::string> severity;  // diagnostic codes: a Severity name
  std::map<std::string, std::string> params;  // parameter name -> kind ("string", "number")

  static constexpr std::string_view json_name = "Entry";
  static constexpr auto json_fields() {
    return std::tuple{json::field("class", &Entry::cls), json::field("unit", &Entry::unit),
                      json::field("severity", &Entry::severity),
                      json::field("params", &Entry::params)};
  }
  bool operator==(const Entry&) const = default;
};

// Code text -> entry, keys compared as bytes; looked up by string_view without allocating.
using Registry = std::map<std::string, Entry, std::less<>>;

// The registry, read from the stored document at the first call (from any thread; the others
// wait), the same map afterwards. A stored document that does not read is fatal.
const Registry& registry();

// The entry of `code` by exact bytes, or null when it is not registered.
const Entry* find(std::string_view code);

// Reads a code document: a top-level object whose "codes" member, given exactly once, maps code
// texts to entries; every other member is passed over unchecked.
Result<Registry, json::Error> read_registry(std::string_view text);

}  // namespace kavrin_model::codes
