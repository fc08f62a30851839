/*
 * Supplies valid model values with fixed defaults, so that a test states just what it is about.
 * input() is the usual entry: it makes the specification first and then the result, because the
 * run id is calculated from the specification. A test that changes the specification afterwards
 * calls result() again to keep the two in step.
 */
#pragma once
// Small results for the model's tests: a specification, a result calculated from it, and
// positions with changes, findings and costs made in one line each.

#include <string>
#include <utility>
#include <vector>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_report/model/input.hpp"

namespace kavrin_report::model::testing {

namespace contract = kavrin_model::contract;

// Reads an identifier through the type's own from_text(), so fixtures obey the same rules as real
// input. A text that does not read goes to fatal(), because it is a mistake in the test and not a
// case under test.
template <class T>
T checked(std::string text) {
  auto read = T::from_text(std::move(text));
  if (!read.ok()) kavrin_model::fatal("a test identifier reads");
  return std::move(read).value();
}

// An identifier of kind `letter` ("m", "f") numbered n.
inline std::string id_text(char letter, std::size_t n) {
  std::string id = {letter, '_'};
  // Starts as 26 times 'a', which is zero in every place, so small numbers are padded to the full
  // length.
  std::string digits(26, 'a');
  // Writes n in base 26 with 'a' as 0, filling from the right: 1 ends in "ab" and 27, being 1 * 26
  // + 1, ends in "bb". Different numbers therefore give different ids.
  for (std::size_t i = 0; i < 26 && n > 0; ++i, n /= 26) digits[25 - i] = static_cast<char>('a' + n % 26);
  return id + digits;
}

inline contract::Value known(contract::Scalar scalar) { return {contract::Value::Known{std::move(scalar)}}; }
inline contract::Value number(double v) { return known({v}); }
inline contract::Value text_value(std::string v) { return known({std::move(v)}); }
inline const contract::Value unknown{contract::Value::Unknown{}};
inline const contract::Value empty{contract::Value::Empty{}};

// A change in millimetres unless told otherwise. The id depends on n alone, so changes within one
// position need different numbers for decisions to find the right one.
inline contract::Change change(std::size_t n, std::string kind, contract::Value before,
                               contract::Value after, contract::Unit unit = contract::Unit::Mm) {
  contract::Change made;
  made.id = checked<contract::ChangeId>(id_text('f', n));
  made.kind = checked<contract::Code>(std::move(kind));
  made.before_value = std::move(before);
  made.after_value = std::move(after);
  made.unit = unit;
  made.confidence_reason = checked<contract::Code>("confidence.analytic");
  made.severity = contract::Severity::Change;
  return made;
}

inline contract::Diagnostic finding(std::string code, contract::Severity severity,
                                    contract::Params params = {}) {
  contract::Diagnostic made;
  made.code = checked<contract::Code>(std::move(code));
  made.severity = severity;
  made.params = std::move(params);
  return made;
}

// A position without a part key, changes or metrics. Pass std::nullopt for the side that has no
// file, as for an added or a removed position.
inline contract::Match match(std::size_t n, contract::Status status, std::optional<std::string> before,
                             std::optional<std::string> after) {
  contract::Match made;
  made.id = checked<contract::MatchId>(id_text('m', n));
  made.status = status;
  made.before = std::move(before);
  made.after = std::move(after);
  return made;
}

inline contract::RunSpec spec() {
  contract::RunSpec made;
  made.tolerance_profile.id = "sheet-metal";
  made.tolerance_profile.compare_abs_mm = 0.05;
  made.tolerance_profile.notice_abs_mm = 0.01;
  return made;
}

// A result of `spec` holding `matches`, with counts of their statuses.
inline contract::RunResult result(const contract::RunSpec& of, std::vector<contract::Match> matches) {
  contract::RunResult made;
  made.run_id = checked<contract::RunId>(kavrin_model::run_id(of));
  made.engine_version = checked<contract::Version>("0.1.0");
  made.timings.started_utc = checked<contract::UtcTime>("2026-12-31T12:00:00Z");
  // Present but empty, which makes this a run of two revisions; a test for a single side resets
  // it.
  made.inventory.a = contract::SideInventory{};
  made.matches = std::move(matches);
  // Counts from made.matches, since the parameter has been moved from by now. The counts are taken
  // here once, so matches altered later do not update them.
  for (const contract::Match& m : made.matches) made.issue_counts.add(m.status);
  return made;
}

// The default locale is English, which the expected texts of most tests rely on.
inline Input input(std::vector<contract::Match> matches, std::string locale = "en") {
  Input made;
  made.spec = spec();
  made.result = result(made.spec, std::move(matches));
  made.locale = std::move(locale);
  return made;
}

}  // namespace kavrin_report::model::testing
