// Reading the PDF reader's answer: a generated answer of some 250 MB (100 pages, each with 10,000
// texts and 100,000 line segments and curves in paths of 100; a 2400 × 1700 grey raster on 12 of
// them), interpreted in one pass.
#include <benchmark/benchmark.h>

#include "kavrin_sheets/answer.hpp"
#include "kavrin_sheets/testing/answers.hpp"

namespace {

namespace t = kavrin_sheets::testing;

const std::string& answer() {
  static const std::string bytes = [] {
    t::PdfAnswer a;
    a.pages.clear();
    const std::vector<std::uint8_t> grey(2400u * 1700u, 200);
    for (int p = 0; p < 100; ++p) {
      t::PageSpec page;
      page.box = {0, 0, 3370, 2384};  // A0 in points
      for (int k = 0; k < 10'000; ++k)
        page.texts.push_back(t::text_at("M" + std::to_string(k % 97), 10 + k % 300 * 11.0, 10 + k / 300 * 7.0));
      for (int path = 0; path < 1000; ++path) {
        std::vector<double> d = {0, 10.5 + path, 20.25};
        for (int s = 0; s < 100; ++s) {
          const double x = 10.5 + path + s * 3.125, y = 20.25 + (s % 7) * 11.5;
          if (s % 10 == 0) d.insert(d.end(), {2, x - 1, y + 1, x - 0.5, y + 2, x, y});
          else d.insert(d.end(), {1, x, y});
        }
        page.paths.push_back(t::path_record("S", d));
      }
      if (p % 8 == 0) {
        const t::GreyAt at = a.add_grey(2400, 1700, grey);
        page.images.push_back(t::image_record({3370, 0, 0, 2384, 0, 0}, at, 2400, 1700));
      }
      a.pages.push_back(std::move(page));
    }
    return a.bytes();
  }();
  return bytes;
}

void BM_Interpret(benchmark::State& state) {
  const std::string& bytes = answer();
  for (auto _ : state) {
    auto document = kavrin_sheets::answer::interpret(t::kPdf, bytes);
    if (!document.ok()) state.SkipWithError("refused");
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["answer_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_Interpret)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
