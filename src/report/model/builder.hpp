#pragma once
// The state of one model build, shared by the table makers of the build.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_report/model/anonymiser.hpp"
#include "kavrin_report/model/report.hpp"
#include "kavrin_report/model/words.hpp"

namespace kavrin_report::model {

// Counts over all positions of the result, before any filter.
struct Counts {
  std::size_t open = 0;
  std::size_t checked = 0;
};

struct Builder {
  const Input& input;
  Words words;
  Anonymiser anonymiser;
  Report report;
  Counts counts;
  bool any_estimate = false;  // an Estimates row was made

  Sheet& sheet(std::size_t index) { return report.sheets[index]; }
  TextResult<std::string> message(std::string_view key, const text::Params& params = {}) const {
    return words.message(key, params);
  }
};

enum SheetIndex : std::size_t { Summary, Parts, Changes, Issues, Sources, Decisions, Estimates };

// The last decision on the whole position, or null.
const contract::Decision* position_decision(const contract::Match& match);
bool is_open(const contract::Match& match);
bool has_error_finding(const contract::Match& match);

// The rows of the Summary table.
TextResult<std::vector<std::vector<Cell>>> summary_rows(Builder& builder);
// The Parts, Changes, Issues, Decisions and Estimates rows of one shown position and its record.
text::TextResult<kavrin_model::Ok> add_position(Builder& builder, const contract::Match& match);
// One Issues row of a quality finding; its text is also added to `issues` when given.
text::TextResult<kavrin_model::Ok> issue_row(Builder& builder, Cell position,
                                             const contract::Diagnostic& finding,
                                             std::vector<std::string>* issues);
// The rows made after the pass over the positions: unresolved findings, the closing row of the
// estimates, the Sources table.
text::TextResult<kavrin_model::Ok> add_closing_rows(Builder& builder);
// The column titles of the seven tables.
text::TextResult<kavrin_model::Ok> add_headers(Builder& builder);

}  // namespace kavrin_report::model
