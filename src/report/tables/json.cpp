/*
 * Writes a whole report as one indented JSON document. json() goes through the top-level members
 * in key order; small values are built as a Value first, while result() and tables() put their
 * text straight into the Writer's piece. That piece goes to the pretty printer whenever it has
 * grown large, and once more at the end. Keys, commas and brackets are written by hand there, so
 * the order of calls is the order in the text.
 */
#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

#include "kavrin_model/json/pretty.hpp"
#include "kavrin_model/json/sorted_text.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

namespace core = kavrin_model::json;
using core::Member;
using core::Value;

Value object(std::vector<Member> members) { return Value(core::Object::from_members(std::move(members))); }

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
  // Without a group filter the member is still written, as null.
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

// The document's compact text made piece by piece and indented as it goes, so that neither the
// whole compact text nor a value tree of the tables is ever held.
class Writer {
 public:
  explicit Writer(std::string& out) : pretty_(out) {}

  // Writes the comma that parts a member from the one before it, so the first key of an object has
  // to pass first = true.
  void key(std::string_view name, bool first = false) {
    if (!first) piece_ += ',';
    core::write_string(piece_, name);
    piece_ += ':';
  }
  void member(std::string_view name, const Value& value) {
    key(name);
    core::write_value(piece_, value);
    flush();
  }
  std::string& piece() { return piece_; }
  void flush() {
    pretty_.append(piece_);
    piece_.clear();
  }
  // Called after a whole row or list item, so a piece may end with arrays and objects still open,
  // and may exceed 65536 bytes by the length of the last row or item.
  void flush_if_large() {
    if (piece_.size() >= kPiece) flush();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string piece_;
  core::PrettyWriter pretty_;
};

void cell(std::string& out, const model::Cell& cell) {
  if (const std::string* text = cell.text()) core::write_string(out, *text);
  else if (const double* number = cell.number(); number && std::isfinite(*number)) core::write_f64(out, *number);
  else out += "null";
}

// {"header":[…],"rows":[[…],…]}
void table(Writer& writer, const model::Sheet& sheet) {
  // The reference stays good across flushes, because flush() empties the string but doesn't
  // replace it.
  std::string& out = writer.piece();
  out += "{";
  writer.key("header", true);
  out += '[';
  for (std::size_t i = 0; i < sheet.header.size(); ++i) {
    if (i > 0) out += ',';
    core::write_string(out, sheet.header[i]);
  }
  out += ']';
  writer.key("rows");
  out += '[';
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    if (r > 0) out += ',';
    out += '[';
    const auto& cells = sheet.rows[r];
    // Rows keep their own length here: cells beyond the header are written and short rows aren't
    // filled up.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += ',';
      cell(out, cells[i]);
    }
    out += ']';
    writer.flush_if_large();
  }
  out += "]}";
}

// The tables by name in byte order; of tables with one name the last stays, as in an object.
void tables(Writer& writer, const model::Report& report) {
  std::vector<const model::Sheet*> sheets;
  for (const model::Sheet& sheet : report.sheets) sheets.push_back(&sheet);
  // Stability keeps sheets of one name in report order, so skipping a sheet whenever the next has
  // the same name leaves the last one.
  std::stable_sort(sheets.begin(), sheets.end(),
                   [](const model::Sheet* a, const model::Sheet* b) { return a->name < b->name; });
  writer.key("tables");
  writer.piece() += '{';
  // Tracked apart from i, because the sheet at index 0 may be skipped and the next key would then
  // wrongly get a comma.
  bool first = true;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (i + 1 < sheets.size() && sheets[i + 1]->name == sheets[i]->name) continue;
    writer.key(sheets[i]->name, first);
    first = false;
    table(writer, *sheets[i]);
  }
  writer.piece() += '}';
}

template <class T>
void value(Writer& writer, const T& v) {
  core::write_sorted(writer.piece(), v);
}

// A list element by element, the pieces handed on as they grow.
template <class T>
void value(Writer& writer, const std::vector<T>& items) {
  writer.piece() += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) writer.piece() += ',';
    // An item that is itself a vector comes back to this overload, anything else goes to the one
    // above.
    value(writer, items[i]);
    writer.flush_if_large();
  }
  writer.piece() += ']';
}

// The result as its value would be written, member by member in key order, so that its text is
// handed on as it grows.
void result(Writer& writer, const kavrin_model::contract::RunResult& r) {
  constexpr auto fields = kavrin_model::contract::RunResult::json_fields();
  constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    // Field positions, to be sorted by name: for fields named b and a the order becomes 1, 0.
    std::array<std::size_t, count> order{I...};
    const std::array<std::string_view, count> names{std::get<I>(fields).name...};
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    writer.piece() += '{';
    bool first = true;
    for (const std::size_t at : order) {
      (((I == at && !(std::get<I>(fields).omittable &&
                      core::detail::is_absent(r.*(std::get<I>(fields).member))))
            ? (writer.key(names[at], first), first = false, value(writer, r.*(std::get<I>(fields).member)))
            : void()),
       ...);
    }
    writer.piece() += '}';
  }(std::make_index_sequence<count>{});
}

}  // namespace

model::ReportResult<std::string> json(const model::Input& input, const model::Report& report) {
  // The members in their byte order, as the object of the document sorts them.
  std::string out;
  Writer writer(out);
  writer.piece() += '{';
  writer.key("anonymous", true);
  core::write_value(writer.piece(), Value(input.anonymous));
  writer.member("completeness", core::to_value(report.result.completeness));
  writer.member("format", Value("kavrin.report"));
  writer.member("format_version", Value(core::Number::of_unsigned(1)));
  // A missing notice is written as null, so the key is there either way.
  writer.member("incomplete_notice", report.incomplete_notice ? Value(*report.incomplete_notice) : Value());
  writer.member("locale", Value(report.locale));
  // An anonymous report gives null here even when the input has a reference.
  writer.member("reference", input.reference && !input.anonymous ? Value(*input.reference) : Value());
  writer.key("result");
  result(writer, report.result);
  writer.member("scope", scope(input, report));
  writer.member("settings", settings(input.spec));
  tables(writer, report);
  writer.member("title", Value(report.title));
  writer.piece() += "}\n";
  // Hands on what has gathered since the last flush; without it the end of the document would be
  // missing from out.
  writer.flush();
  return out;
}

}  // namespace kavrin_report::tables
