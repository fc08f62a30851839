/*
 * Builds the spec of a run from the loaded sides and the command's options. It starts from the
 * engine's defaults, sets the input kinds, replaces the lists for which an option names a file,
 * and last lets the engine state the readers for the sidecars found.
 */
#include "kavrin_cli/load.hpp"
#include "kavrin_cli/sidecar.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin {
namespace {

namespace contract = kavrin_model::contract;
using kavrin_model::fail;

// Null means the option was not given. The pointer leads into the map, so it holds only as long as
// that entry does.
const std::string* value_of(const std::map<std::string, std::string>& values,
                            const std::string& option) {
  const auto found = values.find(option);
  return found == values.end() ? nullptr : &found->second;
}

// The list an option file holds, read by `reader` from the file's text.
template <class T>
Outcome<std::vector<T>> option_list(
    const std::string& path,
    kavrin_model::Result<std::vector<T>, kavrin_model::json::Error> (*reader)(std::string_view)) {
  // A file that cannot be read keeps the complaint of `read_text`; one that reads but does not
  // parse is a usage complaint.
  KAVRIN_TRY_ASSIGN(text, read_text(path));
  auto list = reader(text);
  if (!list.ok()) return fail(usage(path + ": " + list.error().display()));
  return std::move(list).value();
}

}  // namespace

Outcome<contract::RunSpec> specify(const std::map<std::string, std::string>& values,
                                   const Delivery* a, const Delivery& b) {
  // Without an `a` there is no baseline. With one, the default spec must have filled in its
  // baseline, since the kind is written into it below.
  const kavrin_engine::package::Package* baseline = a ? &a->package : nullptr;
  contract::RunSpec spec = kavrin_engine::default_spec(baseline, b.package);
  if (a) spec.baseline->kind = a->kind;
  spec.candidate.kind = b.kind;

  if (const std::string* path = value_of(values, "--decisions")) {
    KAVRIN_TRY_ASSIGN(matches, option_list(*path, contract::manual_matches_from_text));
    for (const contract::ManualMatch& match : matches) {
      // A decision with just one of the two files is accepted; only one with neither is refused.
      if (!match.a && !match.b) return fail(usage(*path + ": a decision names no file"));
    }
    spec.manual_matches = std::move(matches);
  }
  if (const std::string* path = value_of(values, "--tables")) {
    KAVRIN_TRY_ASSIGN(tables, option_list(*path, contract::table_settings_from_text));
    spec.tables = std::move(tables);
    // The contract's own reader checks the values; its copy is not kept.
    auto checked = contract::RunSpec::from_json(kavrin_model::json::to_text(spec));
    if (!checked.ok()) return fail(usage(*path + ": " + checked.error().display()));
  }

  const bool dwg = dwg::Sidecar::find().has_value();
  const bool pdf = pdf::Sidecar::find().has_value();
  const bool ocr = ocr::Sidecar::find().has_value();
  kavrin_engine::state_readers(spec, baseline, b.package, dwg, pdf, ocr);
  return spec;
}

}  // namespace kavrin
