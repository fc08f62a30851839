/*
 * Turns a request and its run spec into the finished file as a string. produce splits the request
 * into a format and a model input, builds the report, loads the drawings the format needs and
 * hands everything to the writer for that format. export_report takes an input that is already
 * filled and skips the loading. Both build the report first, and its error ends the work before
 * any writer runs.
 */
#include "kavrin_report/request.hpp"

#include <set>

#include "kavrin_model/utf8.hpp"
#include "kavrin_report/markup/writers.hpp"
#include "kavrin_report/model/report.hpp"
#include "kavrin_report/pdf/report.hpp"
#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report {

using kavrin_model::fail;
using model::ReportError;

namespace {

// Runs the writer of the format on the built model.
model::ReportResult<std::string> write(const model::Input& input, const model::Report& report,
                                       const Format& format, const kavrin_pdf_out::Runner& run = {}) {
  // One overload for each format, so a new one fails to compile here until it has a writer. The
  // PDF takes two steps, and a layout error returns before anything is written.
  struct Writer {
    const model::Input& input;
    const model::Report& report;
    const kavrin_pdf_out::Runner& run;
    model::ReportResult<std::string> operator()(const Format::Pdf& pdf) const {
      KAVRIN_TRY_ASSIGN(pages, pdf::layout(input, report, pdf.paper));
      return pdf::write(pages, report, run);
    }
    model::ReportResult<std::string> operator()(const Format::Xlsx&) const { return tables::xlsx(report); }
    model::ReportResult<std::string> operator()(const Format::Csv& csv) const {
      return tables::csv(report, csv.table);
    }
    model::ReportResult<std::string> operator()(const Format::Json&) const { return tables::json(input, report); }
    model::ReportResult<std::string> operator()(const Format::Svg& svg) const {
      return markup::svg(input, report, svg.position);
    }
    model::ReportResult<std::string> operator()(const Format::Dxf& dxf) const {
      return markup::dxf(input, report, dxf.position);
    }
  };
  return std::visit(Writer{input, report, run}, format.variant);
}

}  // namespace

std::vector<std::pair<contract::Side, std::string>> drawings_needed(
    const contract::RunResult& result, const Format& format, bool anonymous) {
  std::vector<std::pair<contract::Side, std::string>> needed;
  if (anonymous) return needed;
  const auto* pdf = std::get_if<Format::Pdf>(&format.variant);
  const std::string* position = nullptr;
  if (const auto* svg = std::get_if<Format::Svg>(&format.variant)) position = &svg->position;
  if (const auto* dxf = std::get_if<Format::Dxf>(&format.variant)) position = &dxf->position;
  if (!pdf && !position) return needed;
  for (const contract::Match& match : result.matches) {
    // For a PDF each match outside the group Same counts; otherwise only one whose id equals the
    // position asked for. The check above guarantees that position is set when pdf is null.
    const bool chosen = pdf ? model::group_of(match.status) != model::Group::Same
                            : match.id.text() == *position;
    if (!chosen) continue;
    // A match can lack a side, and several matches may name the same file, so the list can hold
    // duplicates; produce filters them.
    if (match.before) needed.emplace_back(contract::Side::A, *match.before);
    if (match.after) needed.emplace_back(contract::Side::B, *match.after);
  }
  return needed;
}

model::Input input_of(Request request, contract::RunSpec spec) {
  model::Input input;
  input.spec = std::move(spec);
  input.result = std::move(request.result);
  input.decisions = std::move(request.decisions);
  input.locale = std::move(request.locale);
  input.filter = std::move(request.filter);
  input.filter.query = kavrin_model::lossy_utf8(input.filter.query);
  if (request.reference) input.reference = kavrin_model::lossy_utf8(*request.reference);
  input.anonymous = request.anonymous;
  return input;
}

model::ReportResult<std::string> produce(Request request, contract::RunSpec spec,
                                         const Loader& loader, const kavrin_pdf_out::Runner& run) {
  // The format is taken out first, since the next line moves the whole request away.
  const Format format = std::move(request.format);
  model::Input input = input_of(std::move(request), std::move(spec));
  // The model never reads the drawings: a refused request costs no drawing load.
  KAVRIN_TRY_ASSIGN(report, model::build(input));
  // Every writer takes the first drawing of a side and file, so each is loaded once.
  std::set<std::pair<contract::Side, std::string>> asked;
  for (auto& [side, file] : drawings_needed(input.result, format, input.anonymous)) {
    if (!asked.emplace(side, file).second) continue;
    // A loader that returns no view is not an error: the drawing is simply missing from the input,
    // and the file is not asked for again.
    if (std::optional<drawing::View> view = loader(side, file)) {
      input.drawings.push_back({side, file, std::move(*view)});
    }
  }
  return write(input, report, format, run);
}

model::ReportResult<std::string> export_report(const model::Input& input, const Format& format) {
  KAVRIN_TRY_ASSIGN(report, model::build(input));
  return write(input, report, format);
}

}  // namespace kavrin_report
