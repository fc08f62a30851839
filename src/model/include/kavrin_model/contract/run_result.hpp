#pragma once
// The run result: the record in which every comparison run ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/contract_error.hpp"
#include "kavrin_model/contract/findings.hpp"
#include "kavrin_model/contract/identifiers.hpp"
#include "kavrin_model/contract/inventory.hpp"
#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/outline.hpp"
#include "kavrin_model/contract/schema_version.hpp"
#include "kavrin_model/contract/table_reading.hpp"
#include "kavrin_model/contract/text_types.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

struct RunResult {
  SchemaVersion schema_version;
  std::uint32_t report_version = 1;  // a fresh run writes 1
  RunId run_id;
  Version engine_version;
  Completeness completeness = Completeness::Complete;
  Inventory inventory;
  std::vector<Match> matches;  // one per position, in the engine's order
  Unmatched unmatched;
  std::vector<Diagnostic> unresolved;  // problems that belong to no position
  std::vector<TableReading> tables;
  IssueCounts issue_counts;
  Timings timings;

  // The validating reader: schema version, then the record, then the contract checks.
  static Result<RunResult, ContractError> from_json(std::string_view text);

  bool operator==(const RunResult&) const = default;

  static constexpr std::string_view json_name = "RunResult";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("schema_version", &RunResult::schema_version),
                      field("report_version", &RunResult::report_version),
                      field("run_id", &RunResult::run_id),
                      field("engine_version", &RunResult::engine_version),
                      field("completeness", &RunResult::completeness),
                      field("inventory", &RunResult::inventory),
                      field("matches", &RunResult::matches),
                      field("unmatched", &RunResult::unmatched),
                      field("unresolved", &RunResult::unresolved),
                      field("tables", &RunResult::tables),
                      field("issue_counts", &RunResult::issue_counts),
                      field("timings", &RunResult::timings)};
  }
};

// The indented text of a result (no line feed at the end). In a debug build it stops the
// program when the result holds a number that is not finite: the reader would refuse the null
// that stands for it.
std::string to_pretty_text(const RunResult& result);
// The same text handed to `sink` in pieces, never held whole (for results of millions of findings).
void write_pretty(const RunResult& result, const std::function<void(std::string_view)>& sink);

// False when some float of the result is not finite (written as null, it would not read back).
bool holds_only_finite_numbers(const RunResult& result);

// The first contract rule a result breaks, as the detail of an invalid document.
std::optional<std::string> broken_contract_rule(const RunResult& result);

}  // namespace kavrin_model::contract
