/*
 * Reads a run result from JSON in stages and writes it back as indented text. Reading settles the
 * schema version first, then parses the record, then applies rules that a parse alone cannot
 * decide, such as registered codes and matching counts. The rule checks hand back the first broken
 * rule as text, or nothing, so the order of the checks decides which fault a caller sees. Writing
 * fills one string or feeds a sink piece by piece.
 */
#include "kavrin_model/contract/run_result.hpp"

#include <array>
#include <cmath>

#include "kavrin_model/json/numbers.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin_model::contract {
namespace {

using Broken = std::optional<std::string>;

// A change's kind and unit against the registry, then its confidence reason.
Broken broken_change(const Change& change) {
  // The class matters as well as the code: quality.open_contour is registered, but as a change
  // kind it is refused.
  auto entry = registered(change.kind, codes::Class::Change);
  if (!entry.ok()) return entry.error();
  const std::string_view unit = json::Codec<Unit>::name(change.unit);
  const std::optional<std::string>& registered_unit = (*entry)->unit;
  // A kind registered without a unit fails for every change, even one whose unit is spelled none.
  if (!registered_unit || *registered_unit != unit) {
    return std::string(change.kind.text()) + " is measured in " +
           (registered_unit ? "Some(\"" + *registered_unit + "\")" : std::string("None"));
  }
  auto reason = registered(change.confidence_reason, codes::Class::Confidence);
  if (!reason.ok()) return reason.error();
  return std::nullopt;
}

// Other kinds of reference give a null pointer and pass, as does an empty list.
bool pages_from_one(const SourceRefs& refs) {
  for (const SourceRef& ref : refs) {
    const auto* region = std::get_if<SourceRef::PdfRegion>(&ref.variant);
    if (region != nullptr && region->page == 0) return false;
  }
  return true;
}

// Changes, diagnostics and alternatives are walked twice on purpose of order: a wrong code
// anywhere in the match is reported before a bad score or page. Merging the loops would change
// which message wins.
Broken broken_match(const Match& m) {
  const std::array<const ChangeList*, 3> change_lists{&m.geometry, &m.process,
                                                               &m.commercial};
  for (const auto* changes : change_lists) {
    for (const Change& change : *changes) {
      if (auto broken = broken_change(change)) return broken;
    }
  }
  for (const Diagnostic& d : m.quality) {
    auto checked = check_diagnostic(d);
    if (!checked.ok()) return checked.error();
  }
  for (const Code& code : m.evidence) {
    auto entry = registered(code, codes::Class::Evidence);
    if (!entry.ok()) return entry.error();
  }
  for (const Alternative& alternative : m.alternatives) {
    for (const Code& code : alternative.reasons) {
      auto entry = registered(code, codes::Class::Evidence);
      if (!entry.ok()) return entry.error();
    }
  }
  for (const auto* metrics : {&m.metrics.a, &m.metrics.b}) {
    // The first star reaches the optional behind the pointer, so a side without metrics passes.
    if (*metrics && !(*metrics)->figures_valid()) return "a measured area or length is negative";
  }
  if (m.cost) {
    auto figures = check_figures(*m.cost);
    if (!figures.ok()) return figures.error();
  }
  for (const Alternative& alternative : m.alternatives) {
    if (!alternative.score_in_range()) return "score outside 0..1";
  }
  for (const Decision& decision : m.decisions) {
    if (decision.report_version == 0) return "decision without a report version";
  }
  for (const auto* changes : change_lists) {
    for (const Change& change : *changes) {
      if (!pages_from_one(change.source_refs)) return "PDF pages start at 1";
    }
  }
  for (const Diagnostic& d : m.quality) {
    if (!pages_from_one(d.source_refs)) return "PDF pages start at 1";
  }
  return std::nullopt;
}

// Recounts from the matches alone and compares status by status, so a right total with wrong parts
// still fails.
bool counts_match(const RunResult& r) {
  IssueCounts counted;
  for (const Match& m : r.matches) counted.add(m.status);
  return counted == r.issue_counts;
}

}  // namespace

Broken broken_contract_rule(const RunResult& r) {
  if (r.report_version == 0) return "report_version starts at 1";
  if (r.timings.elapsed_ms < 0) return "elapsed_ms is negative";
  for (const TableReading& t : r.tables) {
    if (!t.names_rows_from_one_and_columns_by_letters()) return "a table reading names rows from 1 and columns by letters";
  }
  for (const Match& m : r.matches) {
    if (auto broken = broken_match(m)) return broken;
  }
  if (!counts_match(r)) return "issue_counts do not match the listed positions";
  for (const Diagnostic& d : r.unresolved) {
    auto checked = check_diagnostic(d);
    if (!checked.ok()) return checked.error();
  }
  return std::nullopt;
}

// The version is taken from the raw text before the record is parsed, so a document of another
// version gets the version message and no complaint about its members.
Result<RunResult, ContractError> RunResult::from_json(std::string_view text) {
  KAVRIN_TRY(schema_version_of(text));
  auto result = json::from_text<RunResult>(text);
  if (!result.ok()) return fail(ContractError::invalid_document(result.error().display()));
  if (auto broken = broken_contract_rule(*result)) {
    return fail(ContractError::invalid_document(std::move(*broken)));
  }
  return std::move(result).value();
}

bool holds_only_finite_numbers(const RunResult& result) {
  bool finite = true;
  // The visitor cannot stop the walk, so the flag is and-ed and stays false after the first bad
  // number.
  json::for_each_f64(result, [&](double v) { finite = finite && std::isfinite(v); });
  return finite;
}

std::string to_pretty_text(const RunResult& result) {
#ifndef NDEBUG
  // JSON has no spelling for NaN or infinity. With NDEBUG defined this walk is left out.
  if (!holds_only_finite_numbers(result)) fatal("a run result holds a number that is not finite");
#endif
  return json::to_pretty_text(result);
}

void write_pretty(const RunResult& result, const std::function<void(std::string_view)>& sink) {
#ifndef NDEBUG
  if (!holds_only_finite_numbers(result)) fatal("a run result holds a number that is not finite");
#endif
  json::PrettyPieces<RunResult>::write(result, sink);
}

}  // namespace kavrin_model::contract
