// Writing and reading a run result of 10,000 positions: both should be linear in its size. And
// writing, in pieces as the command does, one match of 200,000 changes as a drawing at the entity
// limit gives them: the copies of one block (whole coordinates, one list of references) or a
// repeated shape (the same fractions throughout); and the check before writing that its numbers
// are finite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/ids.hpp"

namespace {

using namespace kavrin_model;

// One modified match as compact JSON. Only the two ids, the part key and the two file names depend
// on i; the rest is fixed, so the matches differ in length only by those parts. The ids use the
// prefixes m and f, so a match and its change do not share one.
std::string match_text(int i) {
  const std::string id = ids::stable_id("m", {std::to_string(i)});
  const std::string change_id = ids::stable_id("f", {std::to_string(i)});
  return R"({"id":")" + id + R"(","part_key":"P)" + std::to_string(i) +
         R"(","before":"a/part)" + std::to_string(i) + R"(.dxf","after":"b/part)" +
         std::to_string(i) +
         R"(.dxf","match_basis":"bom_key","alternatives":[],"transform":null,"status":"modified",)"
         R"("geometry":[{"id":")" + change_id +
         R"(","kind":"geometry.circle_diameter","before_value":{"state":"known","value":10.0},)"
         R"("after_value":{"state":"known","value":10.5},"unit":"mm","source_refs":[{"type":)"
         R"("dxf_entity","side":"a","file":"a.dxf","handle":"2F","layer":"CUT"}],"bbox_a":null,)"
         R"("bbox_b":null,"confidence_reason":"confidence.analytic","severity":"change"}],)"
         R"("process":[],"commercial":[],"quality":[{"code":"quality.open_contour","severity":)"
         R"("review","params":{"gap_mm":0.25},"source_refs":[]}],"evidence":["evidence.bom_key"],)"
         R"("decisions":[],"metrics":{"a":{"net_area_mm2":1000.0,"bounding_area_mm2":1200.0,)"
         R"("cut_length_mm":140.0,"raw_cut_length_mm":150.0,"etch_length_mm":0.0,"pierces":2},)"
         R"("b":null},"cost":null})";
}

// Assembles the result as compact JSON once, then parses it and writes it out again, so the shared
// text has the layout of the library's own writer. The parse result is dereferenced unchecked: the
// literals here and in match_text must follow any change to the schema.
const std::string& document() {
  static const std::string text = [] {
    constexpr int kMatches = 10000;
    std::string out =
        R"({"schema_version":1,"report_version":1,"run_id":"r_abcdefghijklmnopqrstuvwxyz",)"
        R"("engine_version":"0.1.0","completeness":"complete","inventory":{"a":null,"b":{)"
        R"("files":0,"by_role":{},"unreadable":[]}},"matches":[)";
    // The comma goes before every match but the first, which leaves none trailing before the
    // closing bracket.
    for (int i = 0; i < kMatches; ++i) out += (i ? "," : "") + match_text(i);
    // The modified count comes from the same constant as the loop, so it agrees with the matches
    // written above.
    out += R"(],"unmatched":{"a":[],"b":[]},"unresolved":[],"tables":[],"issue_counts":{)"
           R"("same":0,"equivalent":0,"modified":)" + std::to_string(kMatches) +
           R"(,"added":0,"removed":0,"review":0},"timings":{"started_utc":)"
           R"("2024-05-01T12:00:00Z","elapsed_ms":1.0}})";
    return contract::to_pretty_text(*contract::RunResult::from_json(out));
  }();
  return text;
}

void ReadResult(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(contract::RunResult::from_json(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadResult)->Unit(benchmark::kMillisecond);

void WriteResult(benchmark::State& state) {
  const std::string& text = document();
  // Parsed once before the loop, so that only the writing is timed. The byte count uses the text's
  // size, as that text came from the same writer.
  const contract::RunResult result = *contract::RunResult::from_json(text);
  for (auto _ : state) benchmark::DoNotOptimize(contract::to_pretty_text(result));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(WriteResult)->Unit(benchmark::kMillisecond);

// Starts from the parsed document to get a complete result, cuts it to its first match and
// replaces that match's single change with 200,000 variants of it.
contract::RunResult many_changes(bool whole) {
  contract::RunResult result = *contract::RunResult::from_json(document());
  result.matches.resize(1);
  contract::Match& match = result.matches[0];
  // Has to be a copy: the clear on the next line destroys the element it is taken from.
  const contract::Change pattern = match.geometry[0];
  match.geometry.clear();
  constexpr int kChanges = 200000;
  for (int i = 0; i < kChanges; ++i) {
    contract::Change change = pattern;
    // The whole case lays the changes out on a grid 600 wide with a step of 3000: i = 601 gives x
    // = 3000 and y = 3000. The other case cycles through three x values, about 2828.43, 2829.84
    // and 2831.26, at one fixed y, so the same fractions keep coming back.
    const double x = whole ? 3000.0 * (i % 600) : 2828.42712474619 + std::sqrt(2.0) * (i % 3);
    const double y = whole ? 3000.0 * (i / 600) : 1414.213562373095;
    // The values follow x, so in the whole case they are whole too: x = 3000 gives 6001 before and
    // 6002 after.
    change.before_value = contract::Value{contract::Value::Known{contract::Scalar{2 * x + 1}}};
    change.after_value = contract::Value{contract::Value::Known{contract::Scalar{2 * x + 2}}};
    change.bbox_a = contract::Box{x - 1000, y - 1000, x + 1000, y + 1000};
    change.bbox_b = contract::Box{x - 1010, y - 1010, x + 1010, y + 1010};
    match.geometry.push_back(change);
  }
  // Gives up spare room left by the appending, which would otherwise blur the held bytes per
  // change that WriteChanges reports.
  match.geometry.shrink_to_fit();
  return result;
}

void WriteChanges(benchmark::State& state) {
  const contract::RunResult result = many_changes(state.range(0) == 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The pieces are only counted, not joined, so the figures leave out the cost of holding the
    // whole text.
    contract::write_pretty(result, [&bytes](std::string_view piece) { bytes += piece.size(); });
  }
  // The sum already covers all iterations, so it is not multiplied by their number as in the
  // benchmarks above.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  const contract::ChangeList& changes = result.matches[0].geometry;
  state.counters["held_bytes_per_change"] =
      static_cast<double>(changes.held_bytes()) / static_cast<double>(changes.size());
}
// Argument 1 selects the whole coordinates, 0 the repeated fractions.
BENCHMARK(WriteChanges)->ArgName("whole")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The check before writing that every number is finite, over the same changes.
void CheckChanges(benchmark::State& state) {
  const contract::RunResult result = many_changes(state.range(0) == 1);
  for (auto _ : state) benchmark::DoNotOptimize(contract::holds_only_finite_numbers(result));
  // Counts changes rather than bytes, as the check produces no text: 200,000 items per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() *
                                                    result.matches[0].geometry.size()));
}
BENCHMARK(CheckChanges)->ArgName("whole")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
