/*
 * Writes one report file from two inputs, using either a fresh comparison or the result of an
 * earlier one. report() loads the inputs in both cases, settles the result, then the format, and
 * fills one request with the filters and texts before it is rendered. Each step may end the
 * command with a complaint, and the output is written last.
 */
#include <string>
#include <vector>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/report.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin {

using kavrin_model::fail;
using kavrin_model::contract::RunResult;
using kavrin_report::Format;

namespace {

// The result of `--result FILE`, which must come from these inputs and settings.
Outcome<RunResult> earlier_result(const std::string& file, const kavrin_model::contract::RunSpec& spec) {
  KAVRIN_TRY_ASSIGN(text, read_text(file));
  auto result = RunResult::from_json(text);
  if (!result.ok()) return fail(usage(file + ": " + result.error().display()));
  // The id is worked out from the inputs and settings. Without this test an old result could be
  // rendered with packages it was not made from.
  if (result->run_id.text() != kavrin_model::run_id(spec))
    return fail(usage(file + ": the result was not calculated from these inputs with these settings"));
  return std::move(result).value();
}

Outcome<Format> format_of(const Args& args, const RunResult& result) {
  const std::string* given = args.value("--format");
  const std::string name = given ? *given : "pdf";
  if (name == "pdf") return Format{Format::Pdf{kavrin_report::Paper::A4}};
  if (name == "pdf-letter") return Format{Format::Pdf{kavrin_report::Paper::Letter}};
  if (name == "xlsx") return Format{Format::Xlsx{}};
  if (name == "json") return Format{Format::Json{}};
  if (name == "csv") {
    // With no --table the CSV holds "Changes", the same table that compare puts into a run folder.
    const std::string* table = args.value("--table");
    return Format{Format::Csv{table ? *table : "Changes"}};
  }
  if (name == "svg" || name == "dxf") {
    const std::string* key = args.value("--position");
    if (!key) return fail(usage("this format needs --position KEY"));
    // The key is looked up in the result itself, so the format can be settled only once there is a
    // result.
    KAVRIN_TRY_ASSIGN(id, position_of(result, *key));
    if (name == "svg") return Format{Format::Svg{std::move(id)}};
    return Format{Format::Dxf{std::move(id)}};
  }
  return fail(usage("unknown format " + name));
}

}  // namespace

Ending report(const std::vector<std::string>& arguments) {
  // The third list holds options without a value; they end up in args.flags and are asked for with
  // has().
  KAVRIN_TRY_ASSIGN(args, parse(arguments,
                                {"--out", "--format", "--table", "--position", "--locale", "--review",
                                 "--reference", "--group", "--search", "--result", "--decisions", "--tables"},
                                {"--open", "--queries", "--anonymous"}));
  const std::string* out_file = args.value("--out");
  // Asked before the inputs are loaded, so a forgotten --out costs no waiting.
  if (!out_file) return fail(usage("report needs --out FILE"));
  KAVRIN_TRY_ASSIGN(prepared, prepare(args, "report"));

  kavrin_report::Request request;
  // An earlier result saves the comparison but not the loading: the spec is needed for the test of
  // the id, and the packages for rendering.
  if (const std::string* file = args.value("--result")) {
    KAVRIN_TRY_ASSIGN(result, earlier_result(*file, prepared.spec));
    request.result = std::move(result);
  } else {
    request.result = run_now(prepared.spec, &prepared.a, prepared.b);
  }
  KAVRIN_TRY_ASSIGN(format, format_of(args, request.result));
  request.format = std::move(format);
  if (const std::string* file = args.value("--review")) {
    KAVRIN_TRY_ASSIGN(text, read_text(*file));
    auto decisions = kavrin_report::model::read_decisions(text);
    // The file name goes in front of the reader's own message, so the complaint tells which of the
    // given files is meant.
    if (!decisions.ok()) return fail(usage(*file + ": " + decisions.error().display()));
    request.decisions = std::move(decisions).value();
  }
  if (const std::string* group = args.value("--group")) {
    // Uses the lookup of the JSON codec, so the option takes the group names known there and no
    // second list is kept.
    auto parsed = kavrin_model::json::Codec<kavrin_report::model::Group>::lookup(*group);
    if (!parsed.ok()) return fail(usage("unknown group " + *group));
    request.filter.group = *parsed;
  }
  const std::string* locale = args.value("--locale");
  request.locale = locale ? *locale : "en";
  if (const std::string* reference = args.value("--reference")) request.reference = *reference;
  if (const std::string* search = args.value("--search")) request.filter.query = *search;
  request.filter.only_open = args.has("--open");
  request.filter.only_queries = args.has("--queries");
  request.anonymous = args.has("--anonymous");

  // The request is moved in with the whole result inside it, so neither may be read after this
  // call.
  KAVRIN_TRY_ASSIGN(bytes, rendered(std::move(request), prepared.spec, prepared.a.package,
                                    prepared.b.package, library::on_threads));
  // The report is complete in memory by now, so a failed rendering does not touch the output file.
  KAVRIN_TRY(out::write(*out_file, bytes));
  // Unlike compare, the status says only that the report was written, not whether the two sides
  // differ.
  return 0;
}

}  // namespace kavrin
