// Building the report model of large generated results: English unfiltered, Polish with a
// search, German anonymous; and 100,000 review decisions attached to 5,000 positions. The peak
// heap of a build is reported beside the heap the result itself holds.
#include <benchmark/benchmark.h>

#include <map>

#include "kavrin_report/model/report.hpp"
#include "model/test_fixtures.hpp"
#include "peak_heap.hpp"

namespace {

namespace contract = kavrin_model::contract;
namespace fixtures = kavrin_report::model::testing;
using kavrin_report::model::Input;

// Fills the six figures with the same 1.25 through a list of pointers to members; a figure left
// out of that list would stay as default-constructed.
contract::Estimate estimate() {
  contract::Estimate e;
  e.currency = fixtures::checked<contract::Currency>("EUR");
  for (contract::Figure* f : {&e.mass_kg, &e.cut_time_min, &e.material_cost, &e.machine_cost,
                              &e.piece_cost, &e.order_cost}) {
    f->variant = contract::Figure::Value{1.25};
  }
  return e;
}

// 80 % modified positions with four geometry, one process and one commercial change, one
// quality finding, two source references per change and costs; the rest the same.
Input generated(std::size_t positions) {
  std::vector<contract::Match> matches;
  // Runs on across all positions, so no two changes are built from the same number. Six per
  // modified position make 24,000 changes at 5,000 positions.
  std::size_t change_number = 0;
  for (std::size_t i = 0; i < positions; ++i) {
    const std::string file = "part-" + std::to_string(i) + ".dxf";
    // Indices 0, 5, 10 and so on stay the same, the other four in five are modified: 4,000 of
    // 5,000 positions.
    const bool modified = i % 5 != 0;
    contract::Match m = fixtures::match(i, modified ? contract::Status::Modified : contract::Status::Same,
                                        file, file);
    m.part_key = "KV-" + std::to_string(10000 + i);
    if (modified) {
      contract::SourceRef::DxfEntity a{contract::Side::A, file, "2F", "CUT", std::nullopt};
      contract::SourceRef::DxfEntity b{contract::Side::B, file, "30", "CUT", std::nullopt};
      // Takes the target list as a parameter, so geometry, process and commercial changes share
      // one numbering and the same pair of references, one to each side.
      const auto add = [&](contract::ChangeList& list, const char* kind, contract::Value before,
                           contract::Value after) {
        contract::Change change = fixtures::change(++change_number, kind, std::move(before), std::move(after));
        change.source_refs = {{a}, {b}};
        list.push_back(change);
      };
      // The four new diameters are 10.5, 11.5, 12.5 and 13.5 against an old one of 10, so the
      // changes of a position differ in value.
      for (int g = 0; g < 4; ++g) add(m.geometry, "geometry.hole_diameter", fixtures::number(10), fixtures::number(10.5 + g));
      add(m.process, "process.layer", fixtures::text_value("CUT"), fixtures::text_value("ETCH"));
      add(m.commercial, "commercial.quantity", fixtures::number(4), fixtures::number(6));
      m.quality.push_back(fixtures::finding("quality.open_contour", contract::Severity::Review,
                                            {{"gap_mm", {0.05}}}));
      m.cost = contract::Costs{estimate(), estimate(), estimate()};
      m.metrics.a = contract::Metrics{100, 120, 400, 400, 0, 3};
      m.metrics.b = contract::Metrics{101, 120, 404, 404, 0, 3};
    }
    matches.push_back(std::move(m));
  }
  Input in = fixtures::input(std::move(matches));
  // The 20 tables and the 500 findings below do not grow with the number of positions, so they
  // weigh more in the small sizes. Twenty times 250 gives 5,000 rows, stated only as a count here.
  for (int t = 0; t < 20; ++t) {
    contract::TableReading table;
    table.file = "bom-" + std::to_string(t) + ".csv";
    table.rows = 250;
    table.columns = {{contract::TableField::PartNumber, "A", "Part number"},
                     {contract::TableField::Quantity, "C", "Qty"}};
    in.result.tables.push_back(table);
  }
  for (int u = 0; u < 500; ++u) {
    in.result.unresolved.push_back(fixtures::finding("file.parse_error", contract::Severity::Error,
                                                     {{"line", {static_cast<double>(u)}}}));
  }
  return in;
}

// Generates each size at its first use and keeps it until the program ends. A std::map does not
// move its elements on insertion, so references handed out earlier stay valid when another size is
// added. Callers that change the input must work on a copy, since later benchmarks get the same
// object.
const Input& cached(std::size_t positions) {
  static std::map<std::size_t, Input> inputs;
  auto found = inputs.find(positions);
  if (found == inputs.end()) found = inputs.emplace(positions, generated(positions)).first;
  return found->second;
}

void run_build(benchmark::State& state, const Input& in) {
  // Taken after the input is complete, so that generating or copying it stays out of the peak.
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) {
    auto report = kavrin_report::model::build(in);
    if (!report.ok()) state.SkipWithError(report.error().display().c_str());
    benchmark::DoNotOptimize(report);
  }
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}

void EnglishUnfiltered(benchmark::State& state) {
  run_build(state, cached(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(EnglishUnfiltered)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void PolishSearch(benchmark::State& state) {
  // A copy, because the locale and query would otherwise stay set in the cached input. It is made
  // before the timed loop.
  Input in = cached(static_cast<std::size_t>(state.range(0)));
  in.locale = "pl";
  // Part keys start at KV-10000, so at 500 and 5,000 positions all begin with KV-1; at 20,000 the
  // second half begins with KV-2.
  in.filter.query = "kv-1";
  run_build(state, in);
}
BENCHMARK(PolishSearch)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void GermanAnonymous(benchmark::State& state) {
  Input in = cached(static_cast<std::size_t>(state.range(0)));
  in.locale = "de";
  in.anonymous = true;
  run_build(state, in);
}
BENCHMARK(GermanAnonymous)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The heap one generated result holds, the yardstick of the peak figures above.
void ResultSize(benchmark::State& state) {
  const std::size_t positions = static_cast<std::size_t>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Calls generated directly, as a cached input may already be on the heap and would then add
    // nothing to the difference. The second reading must come while the input is still alive.
    const std::size_t before = peak_heap::now;
    Input in = generated(positions);
    bytes = peak_heap::now - before;
    benchmark::DoNotOptimize(in);
  }
  state.counters["input_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(ResultSize)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void HundredThousandDecisions(benchmark::State& state) {
  Input in = cached(5000);
  const auto& matches = in.result.matches;
  for (std::size_t i = 0; i < 100000; ++i) {
    // 7919 shares no factor with 5,000, so each run of 5,000 decisions visits every position once,
    // in scattered order: 0, 2919, 838 and so on. In total every position gets 20 decisions.
    const contract::Match& m = matches[(i * 7919) % matches.size()];
    std::optional<std::string> change;
    // Odd i aim at a single geometry change, the others at the whole position. The check for an
    // empty list also keeps the remainder from dividing by zero. For i = 1 this is position 2919
    // and its geometry entry at index 1.
    if (i % 2 && !m.geometry.empty()) change = m.geometry[i % m.geometry.size()].id.text();
    // Every third decision, starting with the first, is deferred; the rest are queries.
    in.decisions.push_back({std::string(m.id.text()), change, 1,
                            i % 3 ? contract::Action::Query : contract::Action::Deferred, "n"});
  }
  run_build(state, in);
}
BENCHMARK(HundredThousandDecisions)->Unit(benchmark::kMillisecond);

}  // namespace
