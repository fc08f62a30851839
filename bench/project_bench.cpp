// Project files: writing and reading one that holds two deliveries of 1,000 generated plates
// each (about 100 MB of DXF), with zlib's deflate at level 6 and its inflate of the same bytes
// timed beside them as the yardstick, and the heap the writer and reader need above the
// deliveries. The machine is shared: compare figures of one run.

#include <benchmark/benchmark.h>

#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_library/project_file.hpp"
#include "peak_heap.hpp"
#include "plates.hpp"
#include "zip_builder.hpp"

namespace {

namespace project = kavrin_library::project;
using kavrin_engine::package::Limits;
using kavrin_engine::package::Package;

const Package& side(bool a) {
  static const auto make = [](std::size_t from) {
    Package p;
    for (std::size_t i = from; i < from + 1000; ++i) {
      p.add("plate-" + std::to_string(i) + ".dxf", plates::plate(i), Limits{});
    }
    return p;
  };
  static const Package first = make(0), second = make(500);
  return a ? first : second;
}

const project::Project& sample() {
  static const project::Project p = [] {
    project::Version v;
    v.run_id = "r1";
    v.spec = kavrin_engine::default_spec(&side(true), side(false));
    v.saved_utc = "2026-12-31T00:00:00Z";
    std::string saved = v.saved_utc;
    return project::Project::create(&side(true), side(false), std::move(v), std::nullopt, std::move(saved));
  }();
  return p;
}

const std::string& file() {
  static const std::string bytes = [] {
    const project::Deliveries both{&side(true), side(false)};
    return std::move(project::write(sample(), &both)).value();
  }();
  return bytes;
}

// Every delivered file's bytes one after the other: what the writer deflates.
const std::string& members() {
  static const std::string all = [] {
    std::string out;
    for (const bool a : {true, false})
      for (const auto& [name, bytes] : side(a).files()) out += bytes;
    return out;
  }();
  return all;
}

void BM_WriteProject(benchmark::State& state) {
  const project::Deliveries both{&side(true), side(false)};
  benchmark::DoNotOptimize(sample().current);
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) benchmark::DoNotOptimize(project::write(sample(), &both));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * members().size()));
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
  state.counters["file_MB"] = static_cast<double>(file().size()) / 1e6;
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflateSameBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_zip::testing::deflate_raw(members(), 6));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * members().size()));
}
BENCHMARK(BM_ZlibDeflateSameBytes)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
  benchmark::DoNotOptimize(file().size());
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) benchmark::DoNotOptimize(project::read(file()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * members().size()));
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateSameBytes(benchmark::State& state) {
  static const std::string packed = kavrin_zip::testing::deflate_raw(members(), 6);
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_zip::testing::inflate_raw(packed));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * members().size()));
}
BENCHMARK(BM_ZlibInflateSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
