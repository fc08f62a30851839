#pragma once
// The report model: seven named tables of cells, one record per position to review and the texts
// around them, all in one language. Every writer lays out only what the model holds.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_report/model/cell.hpp"
#include "kavrin_report/model/error.hpp"
#include "kavrin_report/model/input.hpp"

namespace kavrin_report::model {

// The table names, not translated, in the model's order.
inline constexpr std::array<std::string_view, 7> sheet_names{
    "Summary", "Parts", "Changes", "Issues", "Sources", "Decisions", "Estimates"};

struct Sheet {
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
  std::string name;
  bool operator==(const Sheet&) const = default;
};

// One line of a position block: a change, or the note of the decision on the position.
struct FindingLine {
  std::optional<double> delta;  // B − A of a numeric change
  std::optional<contract::Box> bbox_a;
  std::optional<contract::Box> bbox_b;
  std::string text;
  std::string sources;
  std::string note;
  std::optional<std::string> id;  // none for the note line
  std::string category;           // "geometry", "process", "commercial" or "note"
  std::string unit;
  bool operator==(const FindingLine&) const = default;
};

// One shown position to review.
struct Part {
  std::string id;
  std::string key;
  std::string status_text;
  std::string state_text;
  std::vector<FindingLine> findings;
  std::vector<std::string> issues;
  std::optional<std::string> before;
  std::optional<std::string> after;
  std::optional<contract::Transform> transform;
  Group group = Group::Same;
  bool operator==(const Part&) const = default;
};

struct Report {
  std::string locale;  // the two-letter code every text was made in
  std::string title;
  std::string scope;
  std::vector<Sheet> sheets;  // always seven, in the order of sheet_names
  std::vector<Part> parts;
  contract::RunResult result;  // as reported: shown positions, review decisions, anonymised
  std::string completeness_text;
  std::string completeness_label;
  std::string scope_label;
  std::optional<std::string> incomplete_notice;
  std::optional<std::string> anonymous_note;
  std::size_t shown = 0;
  std::size_t total = 0;
  bool filtered = false;

  // The first sheet of that exact name, or null.
  const Sheet* sheet(std::string_view name) const;
};

// Builds the model of one report; the input is not changed.
ReportResult<Report> build(const Input& input);

}  // namespace kavrin_report::model
