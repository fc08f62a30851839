// Report texts: catalogue lookups with formatting, plural choice and number writing, the
// reading of the six stored catalogues that the first use does, and the table's memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "kavrin_report/text/catalogs.hpp"
#include "kavrin_report/text/message.hpp"

namespace {

namespace text = kavrin_report::text;

void PlainMessage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::message("de", "status.modified"));
}
BENCHMARK(PlainMessage);

void MessageWithNumbers(benchmark::State& state) {
  const text::Params params{{"page", 3}, {"pages", 12}};
  for (auto _ : state) benchmark::DoNotOptimize(text::message("de", "report.page", params));
}
BENCHMARK(MessageWithNumbers);

void PolishPlural(benchmark::State& state) {
  std::vector<text::Params> counts;
  for (int n = 0; n < 64; ++n) counts.push_back({{"count", n}});
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::message("pl", "summary.positions", counts[i++ % counts.size()]));
  }
}
BENCHMARK(PolishPlural);

void FrenchNumber(benchmark::State& state) {
  std::vector<double> values;
  std::uint32_t seed = 7;
  for (int n = 0; n < 1024; ++n) {
    seed = seed * 1103515245u + 12345u;
    values.push_back((static_cast<double>(seed) / 4294967296.0 - 0.5) * 2e9);
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(text::number("fr", 3, values[i++ % values.size()]));
}
BENCHMARK(FrenchNumber);

// What the first call of catalogs() does: read the six stored texts into maps.
void ReadAllCatalogues(benchmark::State& state) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < text::locale_codes.size(); ++i) {
      benchmark::DoNotOptimize(text::read_catalog(text::stored_catalog(i)));
    }
  }
  // The table's memory: map nodes (three pointers, colour, key and text) and the heap bytes of
  // texts too long for the strings' own buffer.
  std::size_t bytes = 0, keys = 0;
  for (const auto& catalog : text::catalogs()) {
    for (const auto& [key, message] : catalog) {
      bytes += 4 * sizeof(void*) + 2 * sizeof(std::string);
      for (const std::string* s : {&key, &message}) {
        if (s->capacity() > 15) bytes += s->capacity() + 1;
      }
      ++keys;
    }
  }
  state.counters["table_bytes"] = static_cast<double>(bytes);
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(ReadAllCatalogues)->Unit(benchmark::kMillisecond);

}  // namespace
