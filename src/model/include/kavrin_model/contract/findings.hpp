#pragma once
// The two coded findings of a run result: a Diagnostic (something needs attention) and a Change
// (a value differs between the paired files), and the checks of their codes against the code
// registry that the result document reader runs.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/codes/registry.hpp"
#include "kavrin_model/contract/compact_value.hpp"
#include "kavrin_model/contract/identifiers.hpp"
#include "kavrin_model/contract/optional_box.hpp"
#include "kavrin_model/contract/severity_and_unit.hpp"
#include "kavrin_model/contract/source_ref.hpp"
#include "kavrin_model/contract/text_types.hpp"
#include "kavrin_model/contract/values.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// The run engine gives code the severity its registry entry names and exactly the parameters
// the entry lists; the record itself is not checked against the registry.
struct Diagnostic {
  Code code;
  Severity severity = Severity::Info;
  kavrin_model::Shared<Params> params;  // findings with equal parameters may share them
  SourceRefs source_refs;               // in the maker's order

  static constexpr std::string_view json_name = "Diagnostic";
  static constexpr auto json_fields() {
    return std::tuple{json::field("code", &Diagnostic::code),
                      json::field("severity", &Diagnostic::severity),
                      json::field("params", &Diagnostic::params),
                      json::field("source_refs", &Diagnostic::source_refs)};
  }
  bool operator==(const Diagnostic&) const = default;
};

// before_value is side A's, after_value side B's, both in unit (the unit the registry gives
// kind). A box is where the change lies on that side's drawing, when the maker has a place.
struct Change {
  ChangeId id;
  Code kind;
  CompactValue before_value;
  [[no_unique_address]] CompactValue after_value;  // lends its tail padding to unit
  Unit unit = Unit::Mm;
  SourceRefs source_refs;
  OptionalBox bbox_a;
  OptionalBox bbox_b;
  Code confidence_reason;
  Severity severity = Severity::Info;

  static constexpr std::string_view json_name = "Change";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &Change::id),
                      json::field("kind", &Change::kind),
                      json::field("before_value", &Change::before_value),
                      json::field("after_value", &Change::after_value),
                      json::field("unit", &Change::unit),
                      json::field("source_refs", &Change::source_refs),
                      json::field("bbox_a", &Change::bbox_a),
                      json::field("bbox_b", &Change::bbox_b),
                      json::field("confidence_reason", &Change::confidence_reason),
                      json::field("severity", &Change::severity)};
  }
  bool operator==(const Change&) const = default;
};

// The registry entry of a code of the wanted class; else "unregistered code {code}" or
// "{code} is a {Class} code, not {Wanted}".
Result<const codes::Entry*, std::string> registered(const Code& code, codes::Class wanted);

// Succeeds when the code is a registered diagnostic code and the diagnostic carries exactly the
// entry's parameters, each with a scalar of the entry's type. Fails with the message of
// registered, or "{code} does not carry exactly its registered parameters". The severity is not
// compared.
kavrin_model::Status<std::string> check_diagnostic(const Diagnostic& diagnostic);

}  // namespace kavrin_model::contract
