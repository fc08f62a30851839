#include <cmath>

#include "kavrin_model/json/pretty.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

namespace core = kavrin_model::json;
using core::Member;
using core::Value;

Value object(std::vector<Member> members) { return Value(core::Object::from_members(std::move(members))); }

Value cell_value(const model::Cell& cell) {
  if (const std::string* text = cell.text()) return Value(*text);
  if (const double* number = cell.number()) return std::isfinite(*number) ? Value(*number) : Value();
  return Value();
}

Value table(const model::Sheet& sheet) {
  core::Array header(sheet.header.begin(), sheet.header.end());
  core::Array rows;
  rows.reserve(sheet.rows.size());
  for (const auto& cells : sheet.rows) {
    core::Array row;
    row.reserve(cells.size());
    for (const model::Cell& cell : cells) row.push_back(cell_value(cell));
    rows.emplace_back(std::move(row));
  }
  std::vector<Member> members;
  members.push_back({"header", Value(std::move(header))});
  members.push_back({"rows", Value(std::move(rows))});
  return object(std::move(members));
}

Value settings(const kavrin_model::contract::RunSpec& spec) {
  return object({{"baseline_cost_profile", core::to_value(spec.baseline_cost_profile)},
                 {"cost_profile", core::to_value(spec.cost_profile)},
                 {"engine_version", core::to_value(spec.engine_version)},
                 {"profile_version", core::to_value(spec.profile_version)},
                 {"tolerance_profile", core::to_value(spec.tolerance_profile)},
                 {"transforms", core::to_value(spec.transforms)}});
}

Value scope(const model::Input& input, const model::Report& report) {
  const model::Filter& filter = input.filter;
  Value group = filter.group ? core::to_value(*filter.group) : Value();
  return object({{"filter", object({{"group", std::move(group)},
                                    {"only_open", Value(filter.only_open)},
                                    {"only_queries", Value(filter.only_queries)},
                                    {"query", Value(filter.query)}})},
                 {"filtered", Value(report.filtered)},
                 {"shown", Value(core::Number::of_unsigned(report.shown))},
                 {"text", Value(report.scope)},
                 {"total", Value(core::Number::of_unsigned(report.total))}});
}

}  // namespace

model::ReportResult<std::string> json(const model::Input& input, const model::Report& report) {
  std::vector<Member> tables;
  for (const model::Sheet& sheet : report.sheets) tables.push_back({sheet.name, table(sheet)});
  // Members are moved in: a braced list would copy the result's and the tables' whole trees.
  std::vector<Member> members;
  members.reserve(12);
  const auto add = [&](const char* key, Value value) { members.push_back({key, std::move(value)}); };
  add("anonymous", Value(input.anonymous));
  add("completeness", core::to_value(report.result.completeness));
  add("format", Value("kavrin.report"));
  add("format_version", Value(core::Number::of_unsigned(1)));
  add("incomplete_notice", report.incomplete_notice ? Value(*report.incomplete_notice) : Value());
  add("locale", Value(report.locale));
  add("reference", input.reference && !input.anonymous ? Value(*input.reference) : Value());
  add("result", core::to_value(report.result));
  add("scope", scope(input, report));
  add("settings", settings(input.spec));
  add("tables", object(std::move(tables)));
  add("title", Value(report.title));
  const Value document = object(std::move(members));
  std::string out;
  core::append_pretty(out, core::to_text(document));
  out += '\n';
  return out;
}

}  // namespace kavrin_report::tables
