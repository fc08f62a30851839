/*
 * Builds the run specification for one package or a pair, then adjusts its list of readable
 * formats. default_spec writes the settings as a JSON literal and lets the RunSpec reader turn it
 * into the typed form. state_readers later edits such a specification in place, using the file
 * tests to see whether a side holds a DWG or PDF file that an available reader could take.
 */
#include "kavrin_engine/spec/default_spec.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/findings/code.hpp"
#include "kavrin_io_dwg/release.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine {

namespace {

namespace json = kavrin_model::json;
using kavrin_model::contract::RunSpec;
using package::Package;

json::Value object(std::vector<json::Member> members) {
  return json::Object::from_members(std::move(members));
}

json::Value run_input(std::string_view label, const Package& package) {
  return object({{"label", std::string(label)},
                 {"kind", "zip"},
                 {"content_id", std::string(package.content_id().text())}});
}

bool lower_name_ends_with(std::string_view name, std::string_view ending) {
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  return lower.ends_with(ending);
}

bool is_dwg(std::string_view name, std::string_view bytes) {
  return lower_name_ends_with(name, ".dwg") || kavrin_io_dwg::looks_like_dwg(bytes);
}

bool is_pdf(std::string_view name, std::string_view) { return lower_name_ends_with(name, ".pdf"); }

// Some file of side A (when there is one), then of side B, in name order, passes `test`.
template <class Test>
bool holds(const Package* baseline, const Package& candidate, Test test) {
  for (const Package* side : {baseline, &candidate}) {
    if (!side) continue;
    for (const auto& [name, bytes] : side->files()) {
      if (test(name, bytes)) return true;
    }
  }
  return false;
}

}  // namespace

RunSpec default_spec(const Package* baseline, const Package& candidate) {
  // Without a baseline its entry is an empty value and the candidate is labelled "single"; with
  // one, the labels are "offer" and "order".
  const json::Value literal = object({
      {"schema_version", json::Number::of_unsigned(1)},
      {"engine_version", "0.1.0"},
      {"profile_version", "1.0.0"},
      {"baseline", baseline ? run_input("offer", *baseline) : json::Value()},
      {"candidate", run_input(baseline ? "order" : "single", candidate)},
      {"file_roles", json::Array{}},
      {"unit_overrides", json::Array{}},
      {"manual_matches", json::Array{}},
      {"tables", json::Array{}},
      {"tolerance_profile",
       object({{"id", "demo"}, {"compare_abs_mm", 0.001}, {"notice_abs_mm", 0.01}})},
      {"transforms",
       object(
           {{"rotation", true}, {"translation", true}, {"mirror", "report"}, {"scale", "forbid"}})},
      {"cost_profile", json::Value()},
      {"baseline_cost_profile", json::Value()},
      {"capability_manifest", object({{"format.dxf.read", true}})},
  });
  auto spec = json::from_value<RunSpec>(literal);
  // Reached when the literal and the RunSpec reader disagree, whatever the packages' files are
  // called, so a change to the fields of one has to be matched in the other.
  if (!spec) kavrin_model::fatal("literal specification");
  return std::move(spec).value();
}

void state_readers(RunSpec& spec, const Package* baseline, const Package& candidate,
                   bool dwg_reader, bool pdf_reader, bool recogniser) {
  const bool dwg = dwg_reader && holds(baseline, candidate, is_dwg);
  const bool pdf = pdf_reader && holds(baseline, candidate, is_pdf);
  // Returning here keeps the manifest as it came, entries set to false included. Past this point
  // it is replaced as a whole, which is why DXF is stated again.
  if (!dwg && !pdf) return;
  std::vector<std::string_view> stated{"format.dxf.read"};
  if (dwg) stated.push_back("format.dwg.read");
  if (pdf) stated.push_back("format.pdf.read");
  // Recognition hangs on `pdf`, so a recogniser without a PDF reader or without a PDF file adds
  // nothing.
  if (pdf && recogniser) stated.push_back("format.pdf.recognition");
  spec.capability_manifest.clear();
  for (std::string_view capability : stated)
    spec.capability_manifest.insert_or_assign(code(capability), true);
}

}  // namespace kavrin_engine
