// Text lines and the title block of a dense page: a parts list of n items in rows of six
// columns, with a title block; the growth from 5,000 to 60,000 items shows the order.
#include <benchmark/benchmark.h>

#include <string>

#include "kavrin_sheets/text.hpp"
#include "kavrin_sheets/title.hpp"

namespace {

std::vector<kavrin_sheets::Text> page(std::size_t n) {
  std::vector<kavrin_sheets::Text> out;
  const char* heads[] = {"Pos", "Teilenummer", "Werkstoff", "Dicke", "Menge", "Bemerkung"};
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t row = k / 6, column = k % 6;
    std::string text = row == 0 ? heads[column] : std::to_string(row * 7 + column);
    const double size = 2.5, width = size * 0.6 * static_cast<double>(text.size());
    out.push_back({text, 20 + static_cast<double>(column) * 30, 1100 - static_cast<double>(row) * 4, size,
                   width, 0});
  }
  return out;
}

void BM_LinesAndTitle(benchmark::State& state) {
  const auto texts = page(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const auto lines = kavrin_sheets::text::lines(texts);
    benchmark::DoNotOptimize(kavrin_sheets::title::read(lines));
  }
}
BENCHMARK(BM_LinesAndTitle)->Arg(5000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace
