/*
 * Answers a JSON bundle with JSON, while the bytes of the file it made wait in Reports for a later
 * take. A bundle with a "single" member goes to the writer of one drawing; any other is read as a
 * comparison, whose result and spec pass their own validating readers before produce writes the
 * file. Each step that fails returns its answer at once, so bytes are kept only when every step
 * has succeeded.
 */
#include "kavrin_report_wasm/reports.hpp"

#include <map>
#include <utility>

#include "bundle.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/request.hpp"
#include "kavrin_report/single/single.hpp"
#include "kavrin_wasm/answer.hpp"

namespace kavrin_report_wasm {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;
namespace answer = kavrin_wasm::answer;
using kavrin_report::Format;
using kavrin_report::model::ReportError;

namespace {

// Counted in characters, not bytes: 150 two-byte letters take 300 bytes and still pass.
constexpr std::size_t kLongestReference = 200;

// Used for faults found on the way to a comparison report; single reports its own faults without
// this prefix.
std::string invalid_request(std::string_view why) {
  return answer::invalid("invalid request: " + std::string(why));
}

// Counts code points by cutting off one decoded sequence at a time: "ä" in two bytes counts 1, a
// letter followed by a combining accent counts 2.
std::size_t characters(std::string_view utf8) {
  std::size_t count = 0;
  while (!utf8.empty()) {
    utf8.remove_prefix(kavrin_model::read_utf8(utf8).length);
    ++count;
  }
  return count;
}

// How a refusal of the writers reaches the page.
std::string refused(const ReportError& error) {
  // A mismatch becomes stale, which tells the page to calculate again rather than to mend the
  // bundle. Unavailable is no refusal but a "none" answer carrying the reason, such as
  // {"none":"unit"} for a view without a unit. Everything else is invalid.
  switch (error.kind) {
    case ReportError::Kind::Mismatch:
      return answer::stale("the result was not calculated from these inputs with these settings");
    case ReportError::Kind::Unavailable: return answer::none(error.text);
    default: return answer::invalid(error.display());
  }
}

// `more` is pasted in unescaped after the mime, inside the inner object, so it must be empty or
// begin with a comma and hold finished JSON members.
std::string file_answer(std::size_t bytes, std::string_view extension, std::string_view mime,
                        std::string_view more = {}) {
  std::string out = R"({"file":{"bytes":)";
  json::write_u64(out, bytes);
  out += R"(,"extension":)";
  json::write_string(out, extension);
  out += R"(,"mime":)";
  json::write_string(out, mime);
  out += more;
  out += "}}";
  return out;
}

// Views without ownership: format_of fills them from literals, which last as long as the program.
struct Written {
  std::string_view extension;
  std::string_view mime;
};

// The report format of the bundle, with the file name ending and media type it writes.
kavrin_model::Result<std::pair<Format, Written>, std::string> format_of(const bundle::Format& f) {
  using kavrin_model::fail;
  // An error from here is already a complete answer, which report returns as it stands.
  switch (f.kind) {
    case bundle::Kind::Pdf: {
      // An absent paper compares unequal to Letter and so ends up as A4; Drawing and A3 are
      // refused below.
      const bool letter = f.paper == bundle::Paper::Letter;
      if (f.paper && *f.paper != bundle::Paper::A4 && !letter) {
        return fail(invalid_request("a report's paper is a4 or letter"));
      }
      return std::pair{Format{Format::Pdf{letter ? kavrin_report::Paper::Letter : kavrin_report::Paper::A4}},
                       Written{"pdf", "application/pdf"}};
    }
    case bundle::Kind::Xlsx:
      return std::pair{Format{Format::Xlsx{}},
                       Written{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    case bundle::Kind::Csv:
      if (!f.table) return fail(invalid_request("missing field `table`"));
      return std::pair{Format{Format::Csv{*f.table}}, Written{"csv", "text/csv;charset=utf-8"}};
    case bundle::Kind::Json:
      return std::pair{Format{Format::Json{}}, Written{"json", "application/json"}};
    case bundle::Kind::Svg:
    case bundle::Kind::Dxf:
      if (!f.match_id) return fail(invalid_request("missing field `match_id`"));
      if (f.kind == bundle::Kind::Svg) {
        return std::pair{Format{Format::Svg{*f.match_id}}, Written{"svg", "image/svg+xml"}};
      }
      return std::pair{Format{Format::Dxf{*f.match_id}}, Written{"dxf", "image/vnd.dxf"}};
  }
  return fail(invalid_request("unknown format"));
}

// `kept` is the member of Reports, emptied by the caller beforehand, so any early return leaves no
// bytes behind.
std::string single(std::string& kept, const json::Value& value) {
  auto read = json::from_value<bundle::Single>(value);
  if (!read) return answer::invalid(read.error().display());
  using kavrin_report::single::Choice;
  Choice choice = Choice::Svg;
  if (read->format.kind == bundle::Kind::Pdf) {
    // Indexed by bundle::Paper, so both must keep the same order: "a3" is 2 and picks Choice::A3.
    // The paper matters for PDF only; with svg it is ignored.
    static constexpr Choice papers[] = {Choice::Drawing, Choice::A4, Choice::A3, Choice::Letter};
    choice = papers[static_cast<std::size_t>(read->format.paper.value_or(bundle::Paper::Drawing))];
  } else if (read->format.kind != bundle::Kind::Svg) {
    return answer::invalid("a single drawing is written as svg or pdf");
  }
  auto written = kavrin_report::single::write(read->view, choice);
  if (!written) return refused(written.error());
  std::string more;
  // Only a file with a page has a size and scale to tell; an svg answer goes without both members.
  if (written->page) {
    more = R"(,"page_mm":[)";
    json::write_f64(more, written->page->width_mm);
    more += ',';
    json::write_f64(more, written->page->height_mm);
    more += R"(],"scale":)";
    json::write_f64(more, written->page->scale);
  }
  kept = std::move(written->bytes);
  // The size comes from `kept`, since written->bytes has just been moved from.
  return file_answer(kept.size(), written->ending, written->media_type, more);
}

}  // namespace

std::string Reports::report(std::string_view text) {
  // Done before anything can fail, so that after a refusal take cannot return the file of an
  // earlier report.
  kept_.clear();
  auto parsed = json::parse(text);
  if (!parsed) return invalid_request(parsed.error().display());
  const json::Object* object = parsed->as_object();
  // "single" wins over whatever else the bundle holds. When the top level is not an object the
  // pointer is null, and the reader of the comparison below gets to refuse it.
  if (const json::Value* one = object ? object->find("single") : nullptr) return single(kept_, *one);

  auto read = json::from_value<bundle::Comparison>(*parsed);
  if (!read) return invalid_request(read.error().display());
  bundle::Comparison& given = *read;
  std::string result_text, spec_text;
  // Both values are written back to text because the validating readers of the contract take text.
  json::write_value(result_text, given.result);
  json::write_value(spec_text, given.spec);
  auto result = contract::RunResult::from_json(result_text);
  if (!result) return invalid_request("result: " + result.error().display());
  auto spec = contract::RunSpec::from_json(spec_text);
  if (!spec) return invalid_request("spec: " + spec.error().display());
  if (given.reference && characters(*given.reference) > kLongestReference) {
    return invalid_request("reference longer than 200 characters");
  }
  auto format = format_of(given.format);
  if (!format) return format.error();

  kavrin_report::Request request;
  request.result = std::move(result).value();
  request.decisions = std::move(given.decisions);
  request.locale = std::move(given.locale);
  // Filled by position: query, only_open, only_queries, then group.
  request.filter = {std::move(given.filter.query), given.filter.only_open,
                    given.filter.only_queries, given.filter.group};
  request.reference = std::move(given.reference);
  request.format = std::move(format->first);
  request.anonymous = given.anonymous;

  // Holds pointers into given.drawings. That is why the drawings, unlike the decisions or the
  // locale, are not moved out of `given`, which has to outlive the call of produce.
  std::map<std::pair<contract::Side, std::string>, const kavrin_report::drawing::View*> views;
  // emplace keeps the first entry for a key: a second view for side b and "p.dxf" is passed over.
  for (const bundle::Drawn& d : given.drawings) views.emplace(std::pair{d.side, d.file}, &d.view);
  const kavrin_report::Loader loader =
      [&](contract::Side side, const std::string& file) -> std::optional<kavrin_report::drawing::View> {
    const auto found = views.find({side, file});
    // A drawing the bundle lacks is no error here; what follows from it is left to produce.
    if (found == views.end()) return std::nullopt;
    return *found->second;
  };
  // Request and spec are moved away and must not be used after this line; the loader borrows local
  // variables and is valid only until report returns.
  auto bytes = kavrin_report::produce(std::move(request), std::move(spec).value(), loader);
  if (!bytes) return refused(bytes.error());
  kept_ = std::move(bytes).value();
  // Only format->first was moved into the request, so the ending and type in format->second still
  // hold.
  return file_answer(kept_.size(), format->second.extension, format->second.mime);
}

}  // namespace kavrin_report_wasm
