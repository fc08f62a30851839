#pragma once
// A settings template: the choices of one comparison kept for the next — tolerances,
// placement, cost profiles and how each bill-of-materials table was read, its columns
// remembered by their headings rather than their letters.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/contract/table_reading.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_wasm::templates {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;

struct Heading {
  contract::TableField field = contract::TableField::Key;
  std::string heading;  // trimmed

  static constexpr std::string_view json_name = "Heading";
  static constexpr auto json_fields() {
    return std::tuple{json::field("field", &Heading::field),
                      json::field("heading", &Heading::heading)};
  }
  bool operator==(const Heading&) const = default;
};

struct TableRule {
  contract::Side side = contract::Side::B;
  std::optional<contract::DecimalSign> decimal;
  bool sum_duplicates = false;
  std::vector<Heading> headings;  // in the table's column order

  static constexpr std::string_view json_name = "TableRule";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &TableRule::side),
                      json::field("decimal", &TableRule::decimal),
                      json::field("sum_duplicates", &TableRule::sum_duplicates),
                      json::field("headings", &TableRule::headings)};
  }
  bool operator==(const TableRule&) const = default;
};

struct Template {
  std::string format = "kavrin.template";
  double format_version = 1;  // neither it nor format is compared when read
  std::string name;
  contract::ToleranceProfile tolerance_profile;
  contract::Transforms transforms;
  std::optional<contract::CostProfile> cost_profile;
  std::optional<contract::CostProfile> baseline_cost_profile;
  std::vector<TableRule> tables;

  static constexpr std::string_view json_name = "Template";
  static constexpr auto json_fields() {
    return std::tuple{json::field("format", &Template::format),
                      json::field("format_version", &Template::format_version),
                      json::field("name", &Template::name),
                      json::field("tolerance_profile", &Template::tolerance_profile),
                      json::field("transforms", &Template::transforms),
                      json::field("cost_profile", &Template::cost_profile),
                      json::field("baseline_cost_profile", &Template::baseline_cost_profile),
                      json::field("tables", &Template::tables)};
  }
  bool operator==(const Template&) const = default;
};

// A heading not found in the table it was meant for.
struct Unmatched {
  contract::Side side = contract::Side::B;
  std::string file;
  contract::TableField field = contract::TableField::Key;
  std::string heading;

  static constexpr std::string_view json_name = "Unmatched";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &Unmatched::side), json::field("file", &Unmatched::file),
                      json::field("field", &Unmatched::field),
                      json::field("heading", &Unmatched::heading)};
  }
  bool operator==(const Unmatched&) const = default;
};

// Runs of white space (tab, line feed, vertical tab, form feed, carriage return, space) made one
// space, trimmed, ASCII and Unicode letters lower-cased.
std::string comparison_text(std::string_view heading);

// The template of a specification and the table readings of a run under it.
Template make(std::string name, const contract::RunSpec& spec,
              const std::vector<contract::TableReading>& readings);

struct Applied {
  contract::RunSpec spec;
  std::vector<Unmatched> unmatched;
};

// The specification with the template's settings: the i-th used reading of a side takes the
// i-th rule of that side, or the side's first rule when the side has fewer rules.
Applied apply(const Template& kept, contract::RunSpec spec,
              const std::vector<contract::TableReading>& readings);

}  // namespace kavrin_wasm::templates
