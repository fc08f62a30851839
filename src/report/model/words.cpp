/*
 * Turns contract values, finding codes, decisions and cost figures into report text in one
 * language. A Words object fixes the language when it is built, and its methods fetch their
 * wording through message(); the free functions take a Words and join such pieces into change
 * lines and table cells. A failed lookup goes back to the caller as an error in the TextResult,
 * while an enumeration value outside the handled cases ends in kavrin_model::fatal.
 */
#include "kavrin_report/model/words.hpp"

#include <optional>

#include "kavrin_model/result.hpp"
#include "kavrin_report/text/catalogs.hpp"

namespace kavrin_report::model {

using kavrin_model::fail;

// Keeps an index instead of the given text, so locale() answers with the catalogue's own code:
// "de_DE" becomes "de", and "pt-BR" becomes "en".
Words::Words(std::string_view locale) : index_(text::locale_index(locale)) {}

std::string_view Words::locale() const { return text::locale_codes[index_]; }

TextResult<std::string> Words::message(std::string_view key, const text::Params& params) const {
  return text::message(locale(), key, params);
}

TextResult<std::string> Words::value_text(const contract::Value& value,
                                          std::string_view unit) const {
  if (std::holds_alternative<contract::Value::Unknown>(value.variant)) {
    return message("ui.value.unknown");
  }
  if (std::holds_alternative<contract::Value::Empty>(value.variant)) {
    return message("ui.value.empty");
  }
  // Unknown and Empty have returned above, so the value has to be Known here; std::get throws on
  // another alternative.
  const auto& scalar = std::get<contract::Value::Known>(value.variant).value.variant;
  if (const bool* flag = std::get_if<bool>(&scalar)) return std::string(*flag ? "true" : "false");
  // Text is returned as it stands, without the unit and without going through a message, so braces
  // in it survive.
  if (const std::string* text = std::get_if<std::string>(&scalar)) return *text;
  // At most four decimals are kept: 12.34567 with "mm" gives "12.3457 mm" in English, and 4 with
  // an empty unit gives just "4".
  std::string written = text::number(locale(), 4, std::get<double>(scalar));
  if (!unit.empty()) {
    written += ' ';
    written += unit;
  }
  return written;
}

TextResult<std::string> Words::code(std::string_view code, const contract::Params& params) const {
  text::Params args;
  args.reserve(params.size());
  // Numbers stay numbers, so that the message writes them in the style of the language; bools
  // become the same two words in every language.
  for (const auto& [name, scalar] : params) {
    if (const bool* flag = std::get_if<bool>(&scalar.variant)) {
      args.push_back({name, *flag ? "true" : "false"});
    } else if (const double* number = std::get_if<double>(&scalar.variant)) {
      args.push_back({name, *number});
    } else {
      args.push_back({name, std::get<std::string>(scalar.variant)});
    }
  }
  return message(std::string("code.").append(code), args);
}

TextResult<std::string> Words::state(const contract::Match& match) const {
  // Searches from the last decision backwards. One with a change_id concerns a single change, not
  // the position, and is skipped: Confirmed on the position followed by Query on a change still
  // reads as Confirmed.
  for (auto it = match.decisions.rbegin(); it != match.decisions.rend(); ++it) {
    if (!it->change_id) return action(it->action);
  }
  // Without a decision on the position, a match that shows no difference has nothing to decide, so
  // its state is empty and not "open".
  if (match.status == contract::Status::Same || match.status == contract::Status::Equivalent) {
    return std::string();
  }
  return message("ui.state.open");
}

TextResult<std::string> Words::action(contract::Action action) const {
  switch (action) {
    case contract::Action::Confirmed: return message("ui.state.confirmed");
    case contract::Action::Deferred: return message("ui.state.deferred");
    case contract::Action::Query: return message("ui.state.query");
    case contract::Action::Rematched: return message("report.rematched");
  }
  kavrin_model::fatal("Words::action of an unknown action");
}

std::string_view unit_text(contract::Unit unit) {
  switch (unit) {
    case contract::Unit::Mm: return "mm";
    case contract::Unit::Mm2: return "mm\u00B2";
    case contract::Unit::Mm3: return "mm\u00B3";
    case contract::Unit::Rad: return "rad";
    case contract::Unit::Kg: return "kg";
    case contract::Unit::Min: return "min";
    // These units add no text, and value_text then leaves out the separating space too.
    case contract::Unit::Count:
    case contract::Unit::Money:
    case contract::Unit::None: return "";
  }
  kavrin_model::fatal("unit_text of an unknown unit");
}

TextResult<std::string> change_line(const Words& words, const contract::Change& change) {
  KAVRIN_TRY_ASSIGN(head, words.code(change.kind.text()));
  const std::string_view unit = unit_text(change.unit);
  KAVRIN_TRY_ASSIGN(before, words.value_text(change.before_value, unit));
  KAVRIN_TRY_ASSIGN(after, words.value_text(change.after_value, unit));
  const bool commercial = change.kind.text().starts_with("commercial.");
  // For commercial changes an empty value is information in itself; for other kinds only a known
  // value is.
  const auto informative = [commercial](const contract::Value& value) {
    return std::holds_alternative<contract::Value::Known>(value.variant) ||
           (commercial && std::holds_alternative<contract::Value::Empty>(value.variant));
  };
  const bool tells_before = informative(change.before_value);
  const bool tells_after = informative(change.after_value);
  std::string line = std::move(head);
  line += ": ";
  // When just one side tells something, it stands alone: unknown to 8 mm gives "New hole: 8 mm".
  // When both or neither do, both are written with the arrow, so the line never lacks a value.
  if (tells_before != tells_after) {
    line += tells_before ? before : after;
  } else {
    line += before;
    line += " \u2192 ";
    line += after;
  }
  return line;
}

TextResult<Cell> figure(const Words& words, const contract::Figure& figure) {
  if (const auto* value = std::get_if<contract::Figure::Value>(&figure.variant)) {
    return Cell::of_number(value->value);
  }
  std::string reasons;
  for (const contract::MissingInput input :
       std::get<contract::Figure::NotCalculated>(figure.variant).not_calculated) {
    KAVRIN_TRY_ASSIGN(reason, words.message("cost.missing." + name(input)));
    if (!reasons.empty()) reasons += ", ";
    reasons += reason;
  }
  KAVRIN_TRY_ASSIGN(written, words.message("report.not_calculated", {{"reasons", reasons}}));
  return Cell::from(written);
}

std::string key_of(const contract::Match& match) {
  // An engaged but empty part_key still wins, because the test is for presence and not for
  // content. The result is empty as well when none of the three is set.
  for (const auto* name : {&match.part_key, &match.after, &match.before}) {
    if (*name) return **name;
  }
  return {};
}

}  // namespace kavrin_report::model
