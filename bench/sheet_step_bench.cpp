// The sheet step over whole deliveries, with an in-process reader making each answer when the
// step asks for it (as the reader programs do, one file at a time, so the answers of a delivery
// are never held together): 1,000 + 1,000 single-page A3 vector sheets, 5 % changed and half of
// B's renamed (with other bytes, so the renamed half is paired by drawn content over about
// 500 × 500 lone documents); and scanned A4 pages with 150 dpi rasters (1240 × 1754), 5 % changed,
// argument = pages a side. "making_s" is the CPU time the reader spent making answers.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_sheets/testing/answers.hpp"

namespace kavrin_engine::sheets {
namespace {

namespace t = kavrin_sheets::testing;

class Reader final : public kavrin_sheets::Reader {
 public:
  std::map<std::string, std::function<std::string()>, std::less<>> makers;
  double making_s = 0;

  std::optional<std::string> read(std::string_view pdf) override {
    const auto found = makers.find(pdf);
    if (found == makers.end()) return std::nullopt;
    const std::clock_t start = std::clock();
    std::string answer = found->second();
    making_s += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return answer;
  }
};

struct Delivery {
  package::Package a, b;
  Reader reader;
  RunSpec spec;
  Context context;

  void put(bool side_a, const std::string& name, std::function<std::string()> answer) {
    const std::string pdf = "%PDF-1.7 " + std::string(side_a ? "a " : "b ") + name;
    reader.makers[pdf] = std::move(answer);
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
    d.put(true, name, [k] { return vector_sheet(k, false); });
    d.put(false, k % 2 ? "renamed-" + std::to_string(k) + ".pdf" : name, [k] { return vector_sheet(k, k % 20 == 0); });
  }
  d.finish();
  for (auto _ : state) benchmark::DoNotOptimize(run(d.context, &d.reader, nullptr));
  state.counters["peak_MB"] = peak_mb();
  state.counters["making_s"] = d.reader.making_s;
}
BENCHMARK(BM_VectorSheets)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScannedSheets(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Delivery d;
  for (int k = 0; k < n; ++k) {
    const std::string name = "scan-" + std::to_string(k) + ".pdf";
    d.put(true, name, [k] { return scan_sheet(k, false); });
    d.put(false, name, [k] { return scan_sheet(k, k % 20 == 0); });
  }
  d.finish();
  for (auto _ : state) benchmark::DoNotOptimize(run(d.context, &d.reader, nullptr));
  state.counters["peak_MB"] = peak_mb();
  state.counters["making_s"] = d.reader.making_s;
}
BENCHMARK(BM_ScannedSheets)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kavrin_engine::sheets
