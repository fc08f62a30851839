/*
 * Turns the cells of a report into strings that tests can compare, and wraps build() for tests
 * that expect success. Failures are recorded without ending the test, so the helpers still return
 * a value.
 */
#pragma once
// Reading the model's tables in tests: a cell as a short text ("∅" empty, "#n" a number).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/model/report.hpp"

namespace kavrin_report::model::testing {

inline std::string shown(const Cell& cell) {
  if (cell.empty()) return "∅";
  // A whole number keeps its decimal, so 10 reads "#10.0" and cannot be confused with the text
  // "10".
  if (const double* number = cell.number()) return "#" + kavrin_model::json::display_f64(*number);
  return *cell.text();
}

inline std::vector<std::string> shown(const std::vector<Cell>& row) {
  std::vector<std::string> out;
  for (const Cell& cell : row) out.push_back(shown(cell));
  return out;
}

inline std::vector<std::vector<std::string>> rows_of(const Report& report, std::string_view name) {
  std::vector<std::vector<std::string>> out;
  const Sheet* sheet = report.sheet(name);
  EXPECT_NE(sheet, nullptr) << name;
  if (!sheet) return out;
  for (const auto& row : sheet->rows) out.push_back(shown(row));
  return out;
}

inline Report built(const Input& input) {
  auto report = build(input);
  EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.error().display());
  // Stops before value() is called on a failed build; the caller goes on with an empty Report.
  if (!report.ok()) return {};
  return std::move(report).value();
}

}  // namespace kavrin_report::model::testing
