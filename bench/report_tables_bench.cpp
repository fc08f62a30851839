// The report files without pictures, from a generated model of 5,000 positions with 50,000 rows in
// the Changes table: the Changes table as CSV, the whole workbook, and the JSON report document.
// Each benchmark reports its output size, and the peak heap beyond the model during one write
// (peak_extra_MB) beside the uncompressed size of the workbook's parts (parts_MB).
#include <benchmark/benchmark.h>

#include "kavrin_report/model/report.hpp"
#include "kavrin_report/tables/tables.hpp"
#include "model/test_fixtures.hpp"
#include "peak_heap.hpp"

namespace {

namespace contract = kavrin_model::contract;
namespace fixtures = kavrin_report::model::testing;
using kavrin_report::model::Input;
using kavrin_report::model::Report;

constexpr std::size_t kPositions = 5000;
constexpr std::size_t kChangesPerPosition = 10;

// Every position modified, with eight geometry changes, a process and a commercial one.
Input generated() {
  std::vector<contract::Match> matches;
  std::size_t change_number = 0;
  for (std::size_t i = 0; i < kPositions; ++i) {
    const std::string file = "part-" + std::to_string(i) + ".dxf";
    contract::Match m = fixtures::match(i, contract::Status::Modified, file, file);
    m.part_key = "KV-" + std::to_string(10000 + i);
    contract::SourceRef::DxfEntity b{contract::Side::B, file, "30", "CUT", std::nullopt};
    for (std::size_t g = 0; g + 2 < kChangesPerPosition; ++g) {
      contract::Change change = fixtures::change(++change_number, "geometry.hole_diameter", fixtures::number(10),
                                                 fixtures::number(10.5 + static_cast<double>(g) / 8));
      change.source_refs = {{b}};
      m.geometry.push_back(change);
    }
    m.process.push_back(fixtures::change(++change_number, "process.layer", fixtures::text_value("CUT"),
                                         fixtures::text_value("ETCH")));
    m.commercial.push_back(fixtures::change(++change_number, "commercial.quantity", fixtures::number(4),
                                            fixtures::number(6)));
    m.metrics.a = contract::Metrics{100, 120, 400, 400, 0, 3};
    m.metrics.b = contract::Metrics{101, 120, 404, 404, 0, 3};
    matches.push_back(std::move(m));
  }
  return fixtures::input(std::move(matches));
}

const Input& input() {
  static const Input in = generated();
  return in;
}

const Report& report() {
  static const Report built = [] {
    auto made = kavrin_report::model::build(input());
    if (!made.ok()) std::abort();
    return std::move(made).value();
  }();
  return built;
}

// The worksheet texts the workbook packs, the yardstick of the peak figures.
double parts_mb() {
  static const double mb = [] {
    std::size_t bytes = 0;
    for (const auto& sheet : report().sheets) bytes += kavrin_report::tables::sheet_xml(sheet, report().scope, 0).size();
    return static_cast<double>(bytes) / 1e6;
  }();
  return mb;
}

template <class Write>
void measure(benchmark::State& state, Write write) {
  const Report& model = report();
  const double parts = parts_mb();
  const std::size_t before = peak_heap::reset();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = write(model);
    if (!bytes.ok()) {
      state.SkipWithError(bytes.error().display().c_str());
      return;
    }
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["output_MB"] = static_cast<double>(size) / 1e6;
  state.counters["parts_MB"] = parts;
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}

void ChangesCsv(benchmark::State& state) {
  measure(state, [](const Report& r) { return kavrin_report::tables::csv(r, "Changes"); });
  state.counters["rows"] = static_cast<double>(report().sheet("Changes")->rows.size());
}
BENCHMARK(ChangesCsv)->Unit(benchmark::kMillisecond);

void Workbook(benchmark::State& state) {
  measure(state, [](const Report& r) { return kavrin_report::tables::xlsx(r); });
}
BENCHMARK(Workbook)->Unit(benchmark::kMillisecond);

void JsonDocument(benchmark::State& state) {
  measure(state, [](const Report& r) { return kavrin_report::tables::json(input(), r); });
}
BENCHMARK(JsonDocument)->Unit(benchmark::kMillisecond);

}  // namespace
