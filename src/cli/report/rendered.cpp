/*
 * Produces the bytes of a report and turns its errors into the command line's complaints. A loader
 * made here fetches drawing views from the two packages when the report asks for them, and the
 * shorter form of rendered builds that loader itself.
 */
#include "kavrin_cli/report.hpp"

#include "kavrin_engine/view/view.hpp"

namespace kavrin {

kavrin_report::Loader drawing_loader(const kavrin_model::contract::RunSpec& spec,
                                     const kavrin_engine::package::Package& a,
                                     const kavrin_engine::package::Package& b) {
  // The loader holds references only, so the specification and both packages must outlive it.
  return [&spec, &a, &b](kavrin_model::contract::Side side,
                         const std::string& file) -> std::optional<kavrin_report::drawing::View> {
    const auto& package = side == kavrin_model::contract::Side::A ? a : b;
    std::optional<kavrin_model::json::Value> value = kavrin_engine::view::view(spec, side, package, file);
    if (!value) return std::nullopt;
    auto view = kavrin_report::drawing::View::from_value(*value);
    // A view that cannot be read counts as no view, just like a missing one, and its error is
    // dropped.
    if (!view.ok()) return std::nullopt;
    return std::move(view).value();
  };
}

Outcome<std::string> position_of(const kavrin_model::contract::RunResult& result, const std::string& key) {
  for (const auto& match : result.matches) {
    // The key may be a part key or a match id; the first match in order wins, and its id is
    // returned in either case.
    if ((match.part_key && *match.part_key == key) || match.id.text() == key)
      return std::string(match.id.text());
  }
  return kavrin_model::fail(usage("no position " + key));
}

Outcome<std::string> rendered(kavrin_report::Request request, const kavrin_model::contract::RunSpec& spec,
                              const kavrin_report::Loader& loader, const kavrin_pdf_out::Runner& run) {
  auto bytes = kavrin_report::produce(std::move(request), spec, loader, run);
  if (bytes.ok()) return std::move(bytes).value();
  const auto& error = bytes.error();
  // A failed write is a failure of the run; other report errors are put down to the request, as
  // wrong usage.
  const Kind kind = error.kind == kavrin_report::model::ReportError::Kind::Write ? Kind::Failed : Kind::Usage;
  return kavrin_model::fail(Complaint{kind, error.display()});
}

Outcome<std::string> rendered(kavrin_report::Request request, const kavrin_model::contract::RunSpec& spec,
                              const kavrin_engine::package::Package& a,
                              const kavrin_engine::package::Package& b,
                              const kavrin_pdf_out::Runner& run) {
  // The temporary loader lives until this call returns, as do the packages it refers to.
  return rendered(std::move(request), spec, drawing_loader(spec, a, b), run);
}

}  // namespace kavrin
