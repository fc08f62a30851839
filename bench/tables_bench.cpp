// Table reading: a workbook of 2,000,000 cells (about 100 MB of sheet XML) read by the streaming
// workbook reader alone and into a whole table, and a text table of 2,000,000 fields. Besides the
// time, each benchmark reports the peak of heap memory in use during one read (peak_MB), counted
// by the global allocation functions below.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kavrin_engine/table/table.hpp"
#include "kavrin_engine/table/xlsx.hpp"
#include "testing/workbook_builder.hpp"

namespace {

std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

}  // namespace

// Kept out of line so that the compiler does not pair the malloc and free inside them with the
// new and delete expressions of the callers.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  std::size_t now = heap_in_use += malloc_usable_size(p);
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  heap_in_use -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace kavrin_engine::table;

constexpr int rows = 200'000;
constexpr int columns = 10;  // 2,000,000 cells
constexpr int strings = 50'000;

struct Workbook {
  std::string archive;
  std::size_t sheet_xml = 0;
};

// Shared strings, dates, numbers, inline strings and formulas with their values, in turn.
const Workbook& workbook_file() {
  static const Workbook book = [] {
    std::string data;
    for (int r = 1; r <= rows; ++r) {
      std::string n = std::to_string(r);
      data += "<row r=\"" + n + "\">";
      for (int c = 0; c < columns; ++c) {
        std::string at = std::string(1, static_cast<char>('A' + c)) + n;
        switch (c % 5) {
          case 0:
            data += "<c r=\"" + at + "\" t=\"s\"><v>" + std::to_string((r * 7 + c) % strings) +
                    "</v></c>";
            break;
          case 1:
            data += "<c r=\"" + at + "\" s=\"1\"><v>45306</v></c>";
            break;
          case 2:
            data += "<c r=\"" + at + "\"><v>" + std::to_string(r % 1000) + ".25</v></c>";
            break;
          case 3:
            data += "<c r=\"" + at + "\" t=\"inlineStr\"><is><t>Blech 3 mm</t></is></c>";
            break;
          default:
            data += "<c r=\"" + at + "\"><f>C" + n + "*2</f><v>4.5</v></c>";
            break;
        }
      }
      data += "</row>";
    }
    std::string shared;
    for (int s = 0; s < strings; ++s)
      shared += "<si><t>Teil-" + std::to_string(100000 + s) + "</t></si>";
    testing::WorkbookParts parts({{"BOM", data}}, shared,
                                 "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
    return Workbook{parts.archive(), data.size()};
  }();
  return book;
}

const std::string& csv_file() {
  static const std::string text = [] {
    std::string csv;
    for (int r = 0; r < rows; ++r) {
      std::string n = std::to_string(r);
      csv += n + ";Teil-" + n + ";\"Blech; 3 mm\";2,5;S235;" + n + ";;x;1.4301;Ende\r\n";
    }
    return csv;
  }();
  return text;
}

// Runs `read` once per iteration and reports the heap it used at its peak.
template <class Read>
void measure(benchmark::State& state, std::size_t bytes, Read read) {
  double peak = 0;
  for (auto _ : state) {
    std::size_t before = heap_in_use.load();
    heap_peak = before;
    read();
    peak = std::max(peak, static_cast<double>(heap_peak.load() - before));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * rows * columns);
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["input_MB"] = static_cast<double>(bytes) / 1e6;
}

class CountingSink final : public xlsx::CellSink {
 public:
  bool cell(const xlsx::CellValue& cell) override {
    cells += cell.kind != xlsx::ValueKind::Empty;
    return true;
  }
  std::size_t cells = 0;
};

// The workbook reader alone: cells streamed and counted, nothing kept. Bytes: sheet XML.
void BM_XlsxStream(benchmark::State& state) {
  const Workbook& file = workbook_file();
  measure(state, file.sheet_xml, [&] {
    auto archive = kavrin_zip::Archive::open(file.archive);
    auto book = xlsx::Workbook::open(*archive, max_workbook_bytes);
    CountingSink sink;
    if (!book.ok() || !book->read(0, sink).ok() || sink.cells != rows * columns)
      state.SkipWithError("the workbook did not read");
  });
}

// The whole table read: the archive checked, the cells converted and kept in rows.
void BM_XlsxTable(benchmark::State& state) {
  const Workbook& file = workbook_file();
  measure(state, file.sheet_xml, [&] {
    auto content = read(Kind::Workbook, file.archive);
    if (!content.ok()) state.SkipWithError("the workbook did not read");
    benchmark::DoNotOptimize(content);
  });
}

void BM_CsvTable(benchmark::State& state) {
  const std::string& text = csv_file();
  measure(state, text.size(), [&] {
    auto content = read(Kind::Delimited, text);
    if (!content.ok()) state.SkipWithError("the text table did not read");
    benchmark::DoNotOptimize(content);
  });
}

BENCHMARK(BM_XlsxStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvTable)->Unit(benchmark::kMillisecond);

}  // namespace
