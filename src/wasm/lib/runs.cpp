// The comparison calls: proposing, planning, preparing and running a comparison, and the view
// of one drawing.

#include <cmath>
#include <limits>

#include "kavrin_engine/run/run.hpp"
#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_engine/view/view.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/numbers.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/kernel.hpp"
#include "kavrin_wasm/readers.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;
using kavrin_engine::package::Package;
using kavrin_model::fail;

namespace {

// The module reports progress and finished matches to the host as they come.
class Reporting final : public kavrin_engine::Observer {
 public:
  explicit Reporting(Host& host) : host_(host) {}

  void progress(std::uint8_t stage, std::uint64_t done,
                std::optional<std::uint64_t> total) override {
    constexpr std::uint64_t most = std::numeric_limits<std::int32_t>::max();
    // The host takes a signed 32-bit total: 3000000000 is shown as 2147483647, and a missing total
    // as -1. The clamp comes before the cast, which would otherwise change the value.
    const std::int32_t shown = total ? static_cast<std::int32_t>(std::min(*total, most)) : -1;
    host_.progress(stage, static_cast<std::uint32_t>(done), shown);
  }

  void partial(const contract::Match& match) override {
    bool finite = true;
    // Visits the numbers of the match; one NaN or infinity is enough to turn the flag off, and it
    // stays off.
    json::for_each_f64(match, [&](double v) { finite = finite && std::isfinite(v); });
    if (!finite) return;  // a match that cannot be written is not told
    host_.partial(json::to_text(match));
  }

 private:
  Host& host_;
};

const Package& package_or_none(const Delivery* delivery) {
  // Static, so the returned reference stays valid after the call, for side data built on it.
  static const Package none;
  return delivery ? delivery->package : none;
}

}  // namespace

kavrin_model::Result<Accepted, std::string> ModuleState::deliveries(std::uint32_t a,
                                                                     std::uint32_t b) {
  Accepted found;
  // Only a handle of 0 means no side a; any other handle that finds nothing is refused, not taken
  // as 0. Side b has no such exception. The specification is left at its default for the caller to
  // fill. The error is a whole JSON answer, which callers return unchanged.
  if (a != 0 && !(found.a = find(a))) return fail(answer::stale("no such delivery"));
  if (!(found.b = find(b))) return fail(answer::stale("no such delivery"));
  return found;
}

kavrin_model::Result<Accepted, std::string> ModuleState::accept(std::string_view text,
                                                                 std::uint32_t a,
                                                                 std::uint32_t b) {
  // The text is read before the handles are looked up, so a malformed specification is reported as
  // invalid even when the handles are wrong too.
  auto spec = contract::RunSpec::from_json(text);
  if (!spec) return fail(answer::invalid(spec.error().display()));
  KAVRIN_TRY_ASSIGN(found, deliveries(a, b));
  const auto& baseline = spec->baseline;
  // With a delivery a the specification must have a baseline with the same content id; without one
  // it must have no baseline. A baseline that is named but not delivered is therefore stale, as is
  // a delivery that is not named.
  const bool names_a = found.a ? baseline && baseline->content_id.text() == found.a->id() : !baseline;
  if (!names_a || spec->candidate.content_id.text() != found.b->id()) {
    return fail(answer::stale("the specification names other contents"));
  }
  // Moved only now, because the baseline reference above points into it.
  found.spec = std::move(spec).value();
  return found;
}

std::vector<contract::TableReading> table_readings(const Accepted& accepted) {
  // Without a delivery a this side is built on the empty package, so both cases take the same
  // path. Side a's readings must stay ahead of b's.
  const kavrin_engine::SideData side_a(contract::Side::A, package_or_none(accepted.a),
                                       accepted.spec);
  const kavrin_engine::SideData side_b(contract::Side::B, accepted.b->package, accepted.spec);
  std::vector<contract::TableReading> readings = side_a.readings();
  for (auto& reading : side_b.readings()) readings.push_back(std::move(reading));
  return readings;
}

std::string run_id_and_tables(const contract::RunSpec& spec,
                              const std::vector<contract::TableReading>& readings) {
  // The object is left open: plan only adds the brace, while propose adds the specification first.
  std::string out = R"({"run_id":)";
  json::write_string(out, kavrin_model::run_id(spec));
  out += R"(,"tables":)";
  json::write(out, readings);
  return out;
}

std::string ModuleState::propose(std::uint32_t a, std::uint32_t b) {
  auto found = deliveries(a, b);
  if (!found) return found.error();
  const Package* baseline = found->a ? &found->a->package : nullptr;
  // The order matters: the reader settings are written into the default specification before the
  // run id and the readings are derived from it, so the id belongs to the specification that is
  // returned.
  found->spec = kavrin_engine::default_spec(baseline, found->b->package);
  kavrin_engine::state_readers(found->spec, baseline, found->b->package, false,
                               (readers_ & kPdfReader) != 0, (readers_ & kRecogniser) != 0);
  std::string out = run_id_and_tables(found->spec, table_readings(*found));
  out += R"(,"spec":)";
  json::write(out, found->spec);
  out += '}';
  return out;
}

std::string ModuleState::plan(std::string_view spec, std::uint32_t a, std::uint32_t b) {
  auto accepted = accept(spec, a, b);
  if (!accepted) return accepted.error();
  // Gives the run id and the tables of a specification the caller may have changed since propose,
  // without asking the host anything.
  return run_id_and_tables(accepted->spec, table_readings(*accepted)) + "}";
}

std::string ModuleState::prepare(std::string_view spec, std::uint32_t a, std::uint32_t b) {
  auto accepted = accept(spec, a, b);
  if (!accepted) return accepted.error();
  const bool pdf = (readers_ & kPdfReader) != 0;
  PdfQuestions pdf_questions(host_);
  OcrQuestions ocr_questions(host_, true);
  // The sheet step is the one part of a run that asks questions: it runs on side data as a run
  // makes it, and what it finds is dropped.
  const kavrin_engine::SideData side_a(contract::Side::A, package_or_none(accepted->a),
                                       accepted->spec);
  const kavrin_engine::SideData side_b(contract::Side::B, accepted->b->package, accepted->spec);
  // The recogniser is passed only together with the PDF reader: flags of 3 give both, 1 the PDF
  // reader alone, and 2 neither. Run uses the same rule, so both passes have the same readers.
  kavrin_engine::sheets::run(
      kavrin_engine::sheet_context(accepted->spec, side_a, side_b, accepted->a == nullptr),
      pdf ? &pdf_questions : nullptr, pdf && (readers_ & kRecogniser) ? &ocr_questions : nullptr);
  return R"({"prepared":true})";
}

std::string ModuleState::run(std::string_view spec, std::uint32_t a, std::uint32_t b,
                             std::string_view start) {
  auto accepted = accept(spec, a, b);
  if (!accepted) return accepted.error();
  // The engine takes a start time of one form only.
  if (!contract::UtcTime::from_text(std::string(start))) return answer::invalid("start");

  const bool pdf = (readers_ & kPdfReader) != 0;
  PdfQuestions pdf_questions(host_);
  // Not preparing, so a question the host leaves unanswered stays without an answer and is not
  // taken for a picture without words.
  OcrQuestions ocr_questions(host_, false);
  // The handles point to the local readers and the kernel, which must live until the engine
  // returns; the kernel is therefore declared outside the condition below.
  kavrin_engine::RunHandles handles;
  handles.pdf = pdf ? &pdf_questions : nullptr;
  handles.ocr = pdf && (readers_ & kRecogniser) ? &ocr_questions : nullptr;
  // Models are checked only when the page's kernel answers the probe.
  HostKernel kernel(host_);
  if (kernel.ready()) handles.kernel = &kernel;

  Reporting reporting(host_);
  contract::RunResult result;
  // Taken after the probe, so waiting for the kernel does not count as time of the run.
  const double t0 = host_.now_ms();
  kavrin_engine::run_with(result, accepted->spec, accepted->a ? &accepted->a->package : nullptr,
                          accepted->b->package, {std::string(start), 0}, reporting, handles);
  const double elapsed = host_.now_ms() - t0;
  // A clock that goes from 1200 back to 1150 gives 0, not -50. This comes before the check for
  // finite numbers, so the time is set when the result is checked.
  result.timings.elapsed_ms = elapsed >= 0 ? elapsed : 0;  // NaN too
  // By now the host may already have received finished matches through the reporting; this refuses
  // only the whole result.
  if (!contract::holds_only_finite_numbers(result)) {
    return answer::invalid("the result holds a number that is not finite and cannot be written");
  }
  return answer::wrap("result", json::to_text(result));
}

std::string ModuleState::view(std::string_view spec, std::uint32_t a, std::uint32_t b,
                              std::string_view side, std::string_view file) {
  auto accepted = accept(spec, a, b);
  if (!accepted) return accepted.error();
  // Side "a" in a run over one delivery gives null, just like an unknown side name, and both get
  // the same refusal.
  const Delivery* delivery = side == "a" ? accepted->a : side == "b" ? accepted->b : nullptr;
  if (!delivery) return answer::invalid("no such side");
  // Checked first, so that a file that is not in the delivery is told apart from one that is there
  // but gives no view. Both are answers of "none", not refusals.
  if (!delivery->package.files().contains(file)) return answer::none("missing");
  const auto shown = kavrin_engine::view::view(
      accepted->spec, side == "a" ? contract::Side::A : contract::Side::B, delivery->package, file);
  if (!shown) return answer::none("unreadable");
  std::string text;
  json::write_value(text, *shown);
  return answer::wrap("view", text);
}

}  // namespace kavrin_wasm
