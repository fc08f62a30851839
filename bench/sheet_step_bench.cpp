// The sheet step over whole deliveries, with an in-process reader giving prebuilt answers:
// 1,000 + 1,000 single-page A3 vector sheets, 5 % changed and half of B's renamed (with other
// bytes, so the renamed half is paired by drawn content over about 500 × 500 lone documents);
// and scanned A4 pages with 150 dpi rasters (1240 × 1754), 5 % changed, argument = pages a side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>

#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_sheets/testing/answers.hpp"
#include "kavrin_sheets/testing/answers_by_bytes.hpp"

namespace kavrin_engine::sheets {
namespace {

namespace t = kavrin_sheets::testing;

using Reader = kavrin_sheets::testing::AnswersByBytes;

struct Delivery {
  package::Package a, b;
  Reader reader;
  RunSpec spec;
  Context context;

  void put(bool side_a, const std::string& name, const std::string& answer) {
    const std::string pdf = "%PDF-1.7 " + std::string(side_a ? "a " : "b ") + name;
    reader.answers[pdf] = answer;
    (side_a ? a : b).add(name, pdf, package::Limits{});
  }
  void finish() {
    for (const auto& [names, package] : {std::pair{&context.sheets_a, &a}, std::pair{&context.sheets_b, &b}})
      for (const auto& [name, bytes] : package->files()) names->push_back(name);
    context.spec = &spec;
    context.package_a = &a;
    context.package_b = &b;
  }
};

// An A3 sheet of a parts list and an outline, different for every `k`; `changed` alters one line.
std::string vector_sheet(int k, bool changed) {
  t::PdfAnswer answer;
  t::PageSpec& page = answer.pages[0];
  page.box = {0, 0, 1191, 842};
  for (int row = 0; row < 40; ++row) {
    const int value = (row == 7 && changed) ? k * 3 + 1 : k * 3 + row;
    page.texts.push_back(t::text_at("POS " + std::to_string(row) + " L=" + std::to_string(value), 60, 780 - row * 18.0));
  }
  for (int p = 0; p < 200; ++p) {
    const double x = 400 + (p * 37 + k * 11) % 700, y = 100 + (p * 53 + k * 7) % 600;
    page.paths.push_back(t::path_record("S", {0, x, y, 1, x + 30, y, 1, x + 30, y + 20}));
  }
  return answer.bytes();
}

std::string scan_sheet(int k, bool changed) {
  t::PdfAnswer answer;
  t::PageSpec& page = answer.pages[0];
  std::vector<std::uint8_t> grey(1240u * 1754u, 250);
  for (std::uint32_t y = 100; y < 1654; y += 60)  // a grid of lines, moved a little per sheet
    for (std::uint32_t x = 80; x < 1160; ++x) grey[(y + k % 5) * 1240u + x] = 20;
  if (changed)
    for (std::uint32_t y = 800; y < 830; ++y)
      for (std::uint32_t x = 600; x < 640; ++x) grey[y * 1240u + x] = 10;
  const t::GreyAt at = answer.add_grey(1240, 1754, grey);
  page.images.push_back(t::image_record({595, 0, 0, 842, 0, 0}, at, 1240, 1754));
  return answer.bytes();
}

double peak_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_VectorSheets(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Delivery d;
  for (int k = 0; k < n; ++k) {
    const std::string name = "sheet-" + std::to_string(k) + ".pdf";
    d.put(true, name, vector_sheet(k, false));
    d.put(false, k % 2 ? "renamed-" + std::to_string(k) + ".pdf" : name, vector_sheet(k, k % 20 == 0));
  }
  d.finish();
  for (auto _ : state) benchmark::DoNotOptimize(run(d.context, &d.reader, nullptr));
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_VectorSheets)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScannedSheets(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Delivery d;
  for (int k = 0; k < n; ++k) {
    const std::string name = "scan-" + std::to_string(k) + ".pdf";
    d.put(true, name, scan_sheet(k, false));
    d.put(false, name, scan_sheet(k, k % 20 == 0));
  }
  d.finish();
  for (auto _ : state) benchmark::DoNotOptimize(run(d.context, &d.reader, nullptr));
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ScannedSheets)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kavrin_engine::sheets
