/*
 * Builds the report from a stored result, the review decisions and a filter. The steps work on one
 * copy of the result and depend on their order: decisions are attached, all positions counted, the
 * filter applied, names replaced, and only then are texts and rows made from what is left. The
 * first failure ends the build, and no partial report is returned.
 */
#include <map>
#include <utility>

#include "builder.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_report::model {

using kavrin_model::fail;

namespace {

// Turns an error of the text library into a ReportError, so that functions of this model can pass
// it on.
template <class T>
ReportResult<T> checked_text(TextResult<T> result) {
  if (!result.ok()) return fail(ReportError::of_text(std::move(result).error()));
  return std::move(result).value();
}

// Declares var with the value, or leaves the calling function with the converted error. It expands
// to more than an expression, so it needs a statement of its own.
#define KAVRIN_TRY_TEXT(var, expr) KAVRIN_TRY_ASSIGN(var, checked_text(expr))

// Replaces the stored decisions by the review decisions, each checked against the result.
// Positions and changes are indexed once, the first of equal identifiers kept.
ReportResult<kavrin_model::Ok> attach_decisions(contract::RunResult& result,
                                                const std::vector<Entry>& entries) {
  // Stored decisions go even when there are no entries, so the report shows only those handed in.
  for (contract::Match& match : result.matches) match.decisions.clear();
  if (entries.empty()) return kavrin_model::Ok{};
  // The keys only view the text of the identifiers, so the matches must stay in place while the
  // map is used. The loop below adds decisions and moves no match.
  std::map<std::string_view, std::size_t> matches;
  // The index of the position is part of the key, so a change is found only under the position its
  // entry names, even if another has a change with the same identifier.
  std::map<std::pair<std::size_t, std::string>, contract::ChangeId> changes;
  for (std::size_t i = 0; i < result.matches.size(); ++i) {
    const contract::Match& match = result.matches[i];
    matches.try_emplace(match.id.text(), i);
    for (const auto* list : {&match.geometry, &match.process, &match.commercial}) {
      for (const contract::Change& change : *list) {
        changes.try_emplace({i, std::string(change.id.text())}, change.id);
      }
    }
  }
  for (const Entry& entry : entries) {
    const auto found = matches.find(entry.match_id);
    if (found == matches.end()) return fail(ReportError::decision(entry.match_id));
    contract::Match& match = result.matches[found->second];
    // A decision made on another version of the report is refused, not carried over, since what it
    // judged may have changed.
    if (entry.report_version != result.report_version) {
      return fail(ReportError::decision("report version " + std::to_string(entry.report_version)));
    }
    contract::Decision decision;
    // Without a change identifier the decision is about the position as a whole, which is what
    // position_decision looks for.
    if (entry.change_id) {
      const auto change = changes.find({found->second, *entry.change_id});
      if (change == changes.end()) return fail(ReportError::decision(*entry.change_id));
      decision.change_id = change->second;
    }
    // Applies to decisions on single changes as well: one finding of severity Error blocks every
    // confirmation in its position.
    if (entry.action == contract::Action::Confirmed && has_error_finding(match)) {
      return fail(ReportError::decision(std::string(match.id.text()) +
                                        ": not checked, cannot be confirmed"));
    }
    decision.note = entry.note;
    decision.report_version = result.report_version;
    decision.action = entry.action;
    // Entries keep their order, which matters because position_decision takes the last one.
    match.decisions.push_back(std::move(decision));
  }
  return kavrin_model::Ok{};
}

// Used for the query and for the names alike, so both sides of the search are folded by the same
// rules.
std::string lower(std::string_view text) {
  std::string out;
  kavrin_text::append_lower_full(out, text);
  return out;
}

// All filters must agree for a position to stay. The query is expected in lower case already; the
// caller does that once for all positions.
bool shown(const contract::Match& match, const Filter& filter, const std::string& query) {
  if (filter.group && group_of(match.status) != *filter.group) return false;
  if (filter.only_open && !is_open(match)) return false;
  if (filter.only_queries) {
    // Only the decision in force counts, so a query that was confirmed later no longer passes.
    const contract::Decision* decision = position_decision(match);
    if (!decision || decision->action != contract::Action::Query) return false;
  }
  if (query.empty()) return true;
  // Names that are not set are skipped. The query may stand anywhere in a name, so "10" finds
  // "P-100".
  for (const auto* name : {&match.part_key, &match.before, &match.after}) {
    if (*name && lower(**name).find(query) != std::string::npos) return true;
  }
  return false;
}

void anonymise_diagnostic(Anonymiser& anonymiser, contract::Diagnostic& finding) {
  // Only text parameters are replaced; numbers and other values stay as they are.
  for (auto& [name, value] : finding.params.edit()) {
    if (auto* text = std::get_if<std::string>(&value.variant)) {
      *text = anonymiser.replace(Anonymiser::Kind::Text, *text);
    }
  }
  for (contract::SourceRef& ref : finding.source_refs.edit()) anonymiser.source(ref);
}

// Values that are not text are left alone. A text is replaced by a whole new known value, since it
// can only be read through this pointer.
void anonymise_value(Anonymiser& anonymiser, contract::CompactValue& value) {
  if (const std::string* text = value.text()) {
    value = contract::Value{contract::Value::Known{
        contract::Scalar{anonymiser.replace(Anonymiser::Kind::Text, *text)}}};
  }
}

// Numbers are handed out in the order of this pass.
void anonymise(Anonymiser& anonymiser, contract::RunResult& result) {
  using Kind = Anonymiser::Kind;
  const auto replace = [&](Kind kind, std::string& text) { text = anonymiser.replace(kind, text); };
  for (contract::Match& match : result.matches) {
    // Part key, before and after come first, so the first position with a key becomes position 1
    // and its files get the lowest numbers.
    if (match.part_key) replace(Kind::Position, *match.part_key);
    if (match.before) replace(Kind::File, *match.before);
    if (match.after) replace(Kind::File, *match.after);
    for (contract::Alternative& alternative : match.alternatives) replace(Kind::File, alternative.file);
    for (auto* list : {&match.geometry, &match.process, &match.commercial}) {
      contract::ChangeList anonymised;
      // Works on a copy of each change and collects the copies in a new list, which then takes the
      // place of the old one.
      for (contract::Change change : *list) {
        anonymise_value(anonymiser, change.before_value);
        anonymise_value(anonymiser, change.after_value);
        for (contract::SourceRef& ref : change.source_refs.edit()) anonymiser.source(ref);
        anonymised.push_back(change);
      }
      *list = std::move(anonymised);
    }
    for (contract::Diagnostic& finding : match.quality) anonymise_diagnostic(anonymiser, finding);
    // Notes are free text that could name anything, so they are emptied and not numbered.
    for (contract::Decision& decision : match.decisions) decision.note.clear();
  }
  for (contract::Diagnostic& finding : result.unresolved) anonymise_diagnostic(anonymiser, finding);
  // Files seen in a position above keep the number they got there; only new ones are numbered
  // here.
  for (auto* names : {&result.unmatched.a, &result.unmatched.b}) {
    for (std::string& name : *names) replace(Kind::File, name);
  }
  if (result.inventory.a) {
    for (std::string& name : result.inventory.a->unreadable) replace(Kind::File, name);
  }
  for (std::string& name : result.inventory.b.unreadable) replace(Kind::File, name);
  for (contract::TableReading& table : result.tables) {
    replace(Kind::File, table.file);
    if (table.sheet) replace(Kind::Text, *table.sheet);
    for (std::string& sheet : table.sheets) replace(Kind::Text, sheet);
    for (contract::ReadColumn& column : table.columns) replace(Kind::Text, column.header);
  }
}

// Describes in one sentence which positions the report covers. Needs total, shown and filtered to
// be set already.
TextResult<std::string> scope_of(const Builder& builder, const std::string& query) {
  const Filter& filter = builder.input.filter;
  const Report& report = builder.report;
  if (!report.filtered) {
    return builder.message("report.filter.none", {{"total", report.total}});
  }
  std::vector<std::string> parts;
  if (filter.group) {
    KAVRIN_TRY_ASSIGN(group, builder.message("ui.group." + name(*filter.group)));
    KAVRIN_TRY_ASSIGN(part, builder.message("report.filter.group", {{"group", group}}));
    parts.push_back(std::move(part));
  }
  if (!query.empty()) {
    // The query may itself be part of a name, so an anonymous report shows an ellipsis in its
    // place.
    const std::string shown_query = builder.input.anonymous ? std::string("\u2026") : query;
    KAVRIN_TRY_ASSIGN(part, builder.message("report.filter.query", {{"query", shown_query}}));
    parts.push_back(std::move(part));
  }
  for (const auto& [set, key] : {std::pair{filter.only_open, "report.filter.open"},
                                 std::pair{filter.only_queries, "report.filter.queries"}}) {
    if (!set) continue;
    KAVRIN_TRY_ASSIGN(part, builder.message(key));
    parts.push_back(std::move(part));
  }
  // The active filters are joined by commas in a fixed order: group, query, open, queries.
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  return builder.message("report.filter.active", {{"filter", joined},
                                                  {"shown", report.shown},
                                                  {"total", report.total}});
}

}  // namespace

// Searches from the end, so the latest decision on the whole position wins and those on single
// changes are passed over. Returns null when there is none. The pointer is valid only until the
// list of decisions changes.
const contract::Decision* position_decision(const contract::Match& match) {
  for (auto it = match.decisions.rbegin(); it != match.decisions.rend(); ++it) {
    if (!it->change_id) return &*it;
  }
  return nullptr;
}

// A position without differences is never open. Any other stays open until its latest decision as
// a whole is a confirmation: confirmed and then queried counts as open again, and confirming
// single changes does not close it.
bool is_open(const contract::Match& match) {
  if (group_of(match.status) == Group::Same) return false;
  const contract::Decision* decision = position_decision(match);
  return !decision || decision->action != contract::Action::Confirmed;
}

// One such finding means the position does not count as checked and cannot be confirmed.
bool has_error_finding(const contract::Match& match) {
  for (const contract::Diagnostic& finding : match.quality) {
    if (finding.severity == contract::Severity::Error) return true;
  }
  return false;
}

// Compares names exactly and returns null for an unknown one. The pointer leads into this report.
const Sheet* Report::sheet(std::string_view wanted) const {
  for (const Sheet& candidate : sheets) {
    if (candidate.name == wanted) return &candidate;
  }
  return nullptr;
}

ReportResult<Report> build(const Input& input) {
  const Words words(input.locale);
  Builder builder{input, words, Anonymiser(words.locale(), input.anonymous), {}, {}, false};
  Report& report = builder.report;
  report.locale = words.locale();

  // The identifier is computed again from the specification, so a result that belongs to another
  // one is refused before anything is built from it.
  if (kavrin_model::run_id(input.spec) != input.result.run_id.text()) {
    return fail(ReportError::mismatch());
  }
  report.result = input.result;
  contract::RunResult& result = report.result;
  // Must come before the counts and the filter, as both ask for the decision in force.
  KAVRIN_TRY(attach_decisions(result, input.decisions));

  // Total, open and checked cover all positions, because the filter has not run yet. With 10
  // positions of which 3 pass, total stays 10 and shown becomes 3.
  report.total = result.matches.size();
  for (const contract::Match& match : result.matches) {
    if (is_open(match)) ++builder.counts.open;
    if (!has_error_finding(match)) ++builder.counts.checked;
  }

  const Filter& filter = input.filter;
  // A query of white space only is empty after trimming and does not count as a filter.
  const std::string query(kavrin_text::trim_white_space(filter.query));
  const std::string lowered_query = lower(query);
  report.filtered = filter.group || !query.empty() || filter.only_open || filter.only_queries;
  if (report.filtered) {
    // Only positions are filtered; unmatched files, unresolved findings and tables stay complete.
    std::erase_if(result.matches, [&](const contract::Match& match) {
      return !shown(match, filter, lowered_query);
    });
    // The counts by status are made again from the positions left, unlike the open and checked
    // counts above.
    result.issue_counts = {};
    for (const contract::Match& match : result.matches) result.issue_counts.add(match.status);
  }
  report.shown = result.matches.size();

  // Runs after the filter, so the query is compared with the real names and numbers go only to
  // positions that are shown. Runs before any rows are made, so these are built from the replaced
  // names.
  if (input.anonymous) anonymise(builder.anonymiser, result);

  // The untouched query is passed for display; the lower case form serves only the search.
  KAVRIN_TRY_TEXT(scope, scope_of(builder, query));
  report.scope = std::move(scope);
  // The notice is set only for a result that is not complete, while the text of the completeness
  // is always set further down.
  if (result.completeness != contract::Completeness::Complete) {
    KAVRIN_TRY_TEXT(notice, builder.message("completeness." + name(result.completeness)));
    report.incomplete_notice = std::move(notice);
  }
  if (input.anonymous) {
    KAVRIN_TRY_TEXT(note, builder.message("report.anonymous"));
    report.anonymous_note = std::move(note);
  }
  KAVRIN_TRY_TEXT(title,
                  builder.message(filter.only_queries ? "report.title_query" : "report.title"));
  report.title = std::move(title);

  // The sheets must exist before rows are added, since they are reached by index.
  report.sheets.resize(sheet_names.size());
  for (std::size_t i = 0; i < sheet_names.size(); ++i) report.sheets[i].name = sheet_names[i];
  KAVRIN_TRY_TEXT(summary, summary_rows(builder));
  report.sheets[Summary].rows = std::move(summary);
  for (const contract::Match& match : result.matches) {
    // Rows follow the order of the matches. Only a failure matters here, so the value is dropped.
    KAVRIN_TRY_TEXT(added, add_position(builder, match));
    (void)added;
  }
  KAVRIN_TRY_TEXT(closing, add_closing_rows(builder));
  (void)closing;
  KAVRIN_TRY_TEXT(headers, add_headers(builder));
  (void)headers;

  KAVRIN_TRY_TEXT(completeness, builder.message("completeness." + name(result.completeness)));
  report.completeness_text = std::move(completeness);
  KAVRIN_TRY_TEXT(completeness_label, builder.message("report.sum.completeness"));
  report.completeness_label = std::move(completeness_label);
  KAVRIN_TRY_TEXT(scope_label, builder.message("report.sum.scope"));
  report.scope_label = std::move(scope_label);
  // A member of a local object is not moved on return by itself; without the explicit move the
  // whole report would be copied.
  return std::move(builder.report);
}

}  // namespace kavrin_report::model
