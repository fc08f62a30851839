/*
 * Gives the JSON of a report request a typed shape: each record lists its members in json_fields,
 * and the codec reads them from there. Two records stand at the top, Comparison for a whole report
 * and Single for one drawing, and the others nest inside them. The records check shape only;
 * whether a paper, table or match fits the chosen kind is decided in reports.cpp.
 */
#pragma once
// The bundles the page hands the report module, as records.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_report/drawing/view.hpp"
#include "kavrin_report/model/input.hpp"

namespace kavrin_report_wasm::bundle {

namespace json = kavrin_model::json;
using kavrin_report::drawing::View;

// The names below follow the order of the enumerators. A new kind needs its name at the same place
// and a case in format_of, which otherwise refuses it as unknown.
enum class Kind { Pdf, Xlsx, Csv, Json, Svg, Dxf };
// The argument serves only by its type, which picks the list of names for the enum.
constexpr auto json_names(Kind) {
  return std::array<std::string_view, 6>{"pdf", "xlsx", "csv", "json", "svg", "dxf"};
}

// The order matters beyond the names: single uses the value as an index into its table of choices,
// so Drawing must stay 0 and Letter 3.
enum class Paper { Drawing, A4, A3, Letter };
constexpr auto json_names(Paper) {
  return std::array<std::string_view, 4>{"drawing", "a4", "a3", "letter"};
}

// One flat record for every kind of report. format_of asks for table with csv and match_id with
// svg or dxf, and ignores members a kind has no use for.
struct Format {
  Kind kind = Kind::Pdf;
  std::optional<Paper> paper;
  std::optional<std::string> table;
  std::optional<std::string> match_id;

  static constexpr std::string_view json_name = "Format";
  static constexpr auto json_fields() {
    // Omittable members may be left out altogether: {"kind":"xlsx"} is a complete format.
    return std::tuple{json::field("kind", &Format::kind), json::omittable("paper", &Format::paper),
                      json::omittable("table", &Format::table),
                      json::omittable("match_id", &Format::match_id)};
  }
  bool operator==(const Format&) const = default;
};

// A null group means no group was chosen. The report's own filter takes these values in another
// order, with group last.
struct Filter {
  std::optional<kavrin_report::model::Group> group;
  std::string query;
  bool only_open = false;
  bool only_queries = false;

  static constexpr std::string_view json_name = "Filter";
  static constexpr auto json_fields() {
    return std::tuple{json::field("group", &Filter::group), json::field("query", &Filter::query),
                      json::field("only_open", &Filter::only_open),
                      json::field("only_queries", &Filter::only_queries)};
  }
  bool operator==(const Filter&) const = default;
};

// Side and file together are the key by which the report finds the view; of two entries with the
// same key the first counts.
struct Drawn {
  kavrin_model::contract::Side side = kavrin_model::contract::Side::A;
  std::string file;
  View view;

  static constexpr std::string_view json_name = "Drawn";
  static constexpr auto json_fields() {
    return std::tuple{json::field("side", &Drawn::side), json::field("file", &Drawn::file),
                      json::field("view", &Drawn::view)};
  }
  bool operator==(const Drawn&) const = default;
};

// Result and specification stay values here: each is read by its own validating reader.
struct Comparison {
  json::Value result;
  json::Value spec;
  std::vector<kavrin_report::model::Entry> decisions;
  std::string locale;
  // Null stands for no reference; the length limit is checked in Reports::report, not while
  // reading.
  std::optional<std::string> reference;
  Filter filter;
  bool anonymous = false;
  Format format;
  // The report's loader points into these views, so the vector must stay unchanged until the
  // report is produced.
  std::vector<Drawn> drawings;

  static constexpr std::string_view json_name = "Comparison";
  // Lets members not listed below pass at this level; the records nested in it do not set the
  // flag.
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("result", &Comparison::result),
                      json::field("spec", &Comparison::spec),
                      json::field("decisions", &Comparison::decisions),
                      json::field("locale", &Comparison::locale),
                      json::field("reference", &Comparison::reference),
                      json::field("filter", &Comparison::filter),
                      json::field("anonymous", &Comparison::anonymous),
                      json::field("format", &Comparison::format),
                      json::field("drawings", &Comparison::drawings)};
  }
  bool operator==(const Comparison&) const = default;
};

// Unlike a comparison report, a single PDF may use all four papers, and one without a paper takes
// Drawing. Kinds other than svg and pdf can be read here but are refused in single.
struct SingleFormat {
  Kind kind = Kind::Svg;
  std::optional<Paper> paper;

  static constexpr std::string_view json_name = "SingleFormat";
  static constexpr auto json_fields() {
    return std::tuple{json::field("kind", &SingleFormat::kind),
                      json::omittable("paper", &SingleFormat::paper)};
  }
  bool operator==(const SingleFormat&) const = default;
};

// Found under the key "single" of the bundle, not at its top level.
struct Single {
  View view;
  SingleFormat format;

  static constexpr std::string_view json_name = "Single";
  static constexpr auto json_fields() {
    return std::tuple{json::field("view", &Single::view), json::field("format", &Single::format)};
  }
  bool operator==(const Single&) const = default;
};

}  // namespace kavrin_report_wasm::bundle
