#pragma once
// The words of report cells: a typed value with its unit, a finding code with its parameters,
// one line for a change, a cost figure or why it is missing, the review state of a position,
// the key that names a position and where a finding was seen. Every report format uses these,
// so a PDF, a workbook and a CSV table of one result say the same thing.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "kavrin_model/contract/cost_estimate.hpp"
#include "kavrin_model/contract/findings.hpp"
#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/severity_and_unit.hpp"
#include "kavrin_model/contract/source_ref.hpp"
#include "kavrin_model/contract/values.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_report/model/cell.hpp"
#include "kavrin_report/text/message.hpp"

namespace kavrin_report::model {

namespace contract = kavrin_model::contract;
using text::TextResult;

// The language of one report; every text of the report is made through one Words.
class Words {
 public:
  // Any locale text; one that names none of the six languages gives English.
  explicit Words(std::string_view locale);

  // The two-letter code of the report's language.
  std::string_view locale() const;

  TextResult<std::string> message(std::string_view key, const text::Params& params = {}) const;

  // "true"/"false" in every language, a number with at most 4 decimals and the unit text after
  // a space (when there is one), a text as it is, "ui.value.unknown" or "ui.value.empty".
  TextResult<std::string> value_text(const contract::Value& value, std::string_view unit) const;
  // The text of "code." and the code, its placeholders filled from the parameters.
  TextResult<std::string> code(std::string_view code, const contract::Params& params = {}) const;
  // The action of the last decision on the whole position; without one, nothing for an
  // unchanged position and "ui.state.open" for every other.
  TextResult<std::string> state(const contract::Match& match) const;
  TextResult<std::string> action(contract::Action action) const;

 private:
  std::size_t index_;
};

// The name of an enumeration value or the text of a checked text type, as its JSON string.
template <kavrin_model::json::Enumeration E>
std::string name(E value) {
  return std::string(kavrin_model::json::Codec<E>::name(value));
}
template <kavrin_model::json::CheckedText T>
std::string name(const T& value) {
  return std::string(value.text());
}

// The unit as written after a number: "mm", "mm²", "mm³", "rad", "kg", "min"; nothing for
// count, money and none.
std::string_view unit_text(contract::Unit unit);

// "<change>: <value>" when one side tells something, else "<change>: <before> → <after>".
TextResult<std::string> change_line(const Words& words, const contract::Change& change);

// A number cell, or the reasons the figure was not calculated.
TextResult<Cell> figure(const Words& words, const contract::Figure& figure);

// The position's key, else its file in B, else its file in A, else nothing. A present empty
// key ends the search.
std::string key_of(const contract::Match& match);

// Where the findings of one side were seen: "file · layer · #handle | file · sheet · B12".
std::string source(std::span<const contract::SourceRef> refs, contract::Side side);
// "A: <source of A>  |  B: <source of B>", a side without references left out.
std::string both_sources(std::span<const contract::SourceRef> refs);

}  // namespace kavrin_report::model
