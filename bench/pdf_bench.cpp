// The PDF text machinery: loading the six font faces, and wrapping 1 MB of mixed Latin, Polish,
// Greek and Cyrillic text. Bytes processed are bytes of text.

#include <benchmark/benchmark.h>

#include <string>

#include "kavrin_report/pdf/fonts.hpp"

namespace {

using kavrin_report::pdf::Fonts;

void fonts_load(benchmark::State& state) {
  for (auto _ : state) {
    auto fonts = Fonts::load();
    benchmark::DoNotOptimize(fonts);
  }
}
BENCHMARK(fonts_load)->Unit(benchmark::kMicrosecond);

std::string mixed_text(std::size_t size) {
  const char* const words[] = {"Abweichung", "contour", "Zażółć", "gęślą", "jaźń", "Ωμέγα",
                               "Жёлтый", "1 234,5 mm", "Änderung", "différence", "«über»"};
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) {
    out += words[i * 7 % 11];
    out += i % 13 == 0 ? "  " : " ";
  }
  return out;
}

void fonts_wrap(benchmark::State& state) {
  const Fonts fonts = *Fonts::load();
  const std::string text = fonts.clean(mixed_text(1u << 20));
  for (auto _ : state) {
    auto lines = fonts.wrap(text, false, 8.5f, 250.0f);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(fonts_wrap)->Unit(benchmark::kMillisecond);

}  // namespace
