/*
 * Compares two deliveries and hands the result over as a run folder, a file or text on standard
 * output. Options are checked and the inputs prepared before the run folder is begun, so a refusal
 * there leaves no folder behind. From then on a complaint travels back to main(), which marks the
 * run as failed. The result is one large object: its text and its outcome are taken first, and the
 * last report may then move it away.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/normalized.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/report.hpp"
#include "kavrin_cli/run_folder.hpp"
#include "kavrin_cli/run_formats.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/pretty.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin {

using kavrin_model::fail;
using kavrin_model::contract::RunResult;
namespace json = kavrin_model::json;

namespace {

constexpr std::string_view kLocales[] = {"en", "de", "fr", "it", "es", "pl"};

// What the checks of the options leave for the run.
struct Settings {
  std::vector<std::string_view> formats;  // words of kRunFormats
};

bool known_format(std::string_view word) {
  return std::any_of(kRunFormats.begin(), kRunFormats.end(),
                     [&](const RunFormat& f) { return f.word == word; });
}

Outcome<Settings> check(const Args& args) {
  Settings settings;
  if (const auto* profile = args.value("--profile"); profile && *profile != "flat") {
    return fail(usage("--profile is flat: flat parts cut from sheet"));
  }
  const bool folder = args.value("--output") != nullptr;
  if (folder && args.value("--out")) {
    return fail(usage("--output is a folder and --out a file: one of the two"));
  }
  // These options shape what goes into a run folder, so without one they are refused and not
  // silently dropped.
  if (!folder && (args.value("--formats") || args.value("--locale") || args.value("--reference"))) {
    return fail(usage("--formats, --locale and --reference go with --output"));
  }
  if (const auto* formats = args.value("--formats")) {
    std::string_view rest = *formats;
    // Takes the list apart at the commas. For "json,pdf" the first piece is json; the second
    // search finds no comma, so substr takes the whole rest and the loop ends after pdf. Pieces
    // are not trimmed and may be empty: "json," ends in an empty piece, which is refused as an
    // unknown format.
    while (true) {
      const auto comma = rest.find(',');
      const std::string_view piece = rest.substr(0, comma);
      if (!known_format(piece)) {
        return fail(usage("unknown format " + std::string(piece) +
                          "; a run writes json, pdf, pdf-letter, xlsx and csv"));
      }
      if (std::find(settings.formats.begin(), settings.formats.end(), piece) ==
          settings.formats.end()) {
        // The view points into the --formats text held by args, so args must outlive these
        // settings, as it does in compare(). A word given twice is kept once.
        settings.formats.push_back(piece);
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (const auto* locale = args.value("--locale")) {
    if (std::find(std::begin(kLocales), std::end(kLocales), *locale) == std::end(kLocales)) {
      return fail(usage("--locale is en, de, fr, it, es or pl"));
    }
  }
  return settings;
}

// The value is written compactly first, because append_pretty lays out finished JSON text and not
// a value.
std::string pretty_line(const json::Value& value) {
  std::string compact;
  json::write_value(compact, value);
  std::string text;
  json::append_pretty(text, compact);
  text += '\n';
  return text;
}

}  // namespace

Ending compare(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments,
                                {"--out", "--normalized", "--decisions", "--tables", "--profile",
                                 "--output", "--formats", "--locale", "--reference"},
                                {}));
  KAVRIN_TRY_ASSIGN(settings, check(args));
  KAVRIN_TRY_ASSIGN(prepared, prepare(args, "compare"));
  const std::string* folder = args.value("--output");
  if (folder) {
    json::Object base;
    base.insert_or_assign("engine_version", std::string(kavrin_model::kEngineVersion));
    // The id depends on the spec alone, so it can be recorded before the comparison. The three
    // keys set to null below get their values when the run is finished.
    base.insert_or_assign("run_id", kavrin_model::run_id(prepared.spec));
    base.insert_or_assign("outcome", nullptr);
    base.insert_or_assign("completeness", nullptr);
    base.insert_or_assign("issue_counts", nullptr);
    KAVRIN_TRY(out::Run::begin(*folder, std::move(base)));
  }

  RunResult result = run_now(prepared.spec, &prepared.a, prepared.b);
  // JSON has no form for NaN or infinity, so such a result is refused before any of its text is
  // delivered.
  if (!kavrin_model::contract::holds_only_finite_numbers(result)) {
    return fail(failed("the result holds a number that is not finite and cannot be written"));
  }
  // The result's text is written as it is made: at the entity limit it runs to gigabytes.
  const platform::Pieces text = [&result](const platform::Sink& sink) {
    kavrin_model::contract::write_pretty(result, sink);
    sink("\n");
  };

  // Comes before result.json: if this write fails, the run folder is marked failed and lists no
  // files.
  if (const std::string* normalized = args.value("--normalized")) {
    KAVRIN_TRY(out::write(*normalized, pretty_line(normalized::export_result(result))));
  }
  // Worked out while the result is still whole; the status is needed at the very end.
  const RunOutcome outcome = outcome_of(result);

  if (folder) {
    // The first entry of the table must be the JSON one. Its file is written into each run folder,
    // even if --formats does not name json.
    KAVRIN_TRY(out::into_run(std::string(kRunFormats[0].file), text));
    json::Object end;
    end.insert_or_assign("outcome", outcome.text);
    end.insert_or_assign("completeness", json::to_value(result.completeness));
    end.insert_or_assign("issue_counts", json::to_value(result.issue_counts));
    // The reports, in the fixed order of the run formats; the last one takes the result itself.
    std::vector<const RunFormat*> reports;
    // Going through the table and not the given list fixes the order: "csv,pdf" still writes the
    // PDF first.
    for (const RunFormat& format : kRunFormats) {
      if (format.word != "json" &&
          std::find(settings.formats.begin(), settings.formats.end(), format.word) != settings.formats.end())
        reports.push_back(&format);
    }
    for (const RunFormat* wanted : reports) {
      const RunFormat& format = *wanted;
      // A new entry in kRunFormats needs its own branch below, as whatever is left over becomes
      // the CSV table "Changes".
      kavrin_report::Request request;
      // The last report takes the original and the earlier ones get copies, so a single report
      // costs no copy. Nothing after this loop may read the result.
      if (wanted == reports.back()) request.result = std::move(result);
      else request.result = result;
      const std::string* locale = args.value("--locale");
      request.locale = locale ? *locale : "en";
      if (const std::string* reference = args.value("--reference")) request.reference = *reference;
      if (format.word == "pdf") request.format = {kavrin_report::Format::Pdf{kavrin_report::Paper::A4}};
      else if (format.word == "pdf-letter") request.format = {kavrin_report::Format::Pdf{kavrin_report::Paper::Letter}};
      else if (format.word == "xlsx") request.format = {kavrin_report::Format::Xlsx{}};
      else request.format = {kavrin_report::Format::Csv{"Changes"}};
      KAVRIN_TRY_ASSIGN(bytes, rendered(std::move(request), prepared.spec, prepared.a.package,
                                        prepared.b.package, library::on_threads));
      KAVRIN_TRY(out::into_run(std::string(format.file), bytes));
    }
    // Finishing comes after the last file is in, and the document it returns is also what is
    // printed.
    KAVRIN_TRY_ASSIGN(document, out::finish_run(json::Value(std::move(end))));
    KAVRIN_TRY(out::say(document));
  } else if (const std::string* file = args.value("--out")) {
    KAVRIN_TRY(out::write(*file, text));
  } else {
    // say() takes one whole text, so the pieces are gathered in memory here, unlike on the way to
    // a file.
    std::string whole;
    text([&whole](std::string_view piece) { whole += piece; });
    KAVRIN_TRY(out::say(whole));
  }
  // Success is not only 0: a finished comparison ends with 1 for changes and 2 for review.
  return outcome.status;
}

}  // namespace kavrin
