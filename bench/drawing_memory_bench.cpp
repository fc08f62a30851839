// Bytes a read drawing holds per entity, for drawings of lines and of circles (each with a handle,
// on a few layers), and for a block of one circle inserted as an array; and the bytes and heap
// blocks its measurement holds per contour, with the heap its measuring takes at its peak, for
// drawings of circles, of squares of four lines and of open slots (their findings counted with
// them). The program counts every byte the heap holds, so the figure is what a drawing costs,
// names and tables included.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

// The counting operator new hands out blocks from malloc, which its delete frees; the size it
// keeps lies before the pointer handed out, where the compiler sees no object.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> blocks{0};
constexpr std::size_t header = 16;  // keeps the block's size, and the alignment of new

}  // namespace

void* operator new(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + header));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t now = held += size;
  if (now > peak) peak = now;
  ++blocks;
  return block + header;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - header;
  held -= *reinterpret_cast<std::size_t*>(block);
  --blocks;
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string group(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

// n entities of one kind on four layers, each with its own handle.
std::string entities(std::size_t n, bool circles) {
  std::string out = group(0, "SECTION") + group(2, "ENTITIES");
  for (std::size_t i = 0; i < n; ++i) {
    const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
    char handle[24];
    std::snprintf(handle, sizeof handle, "%zX", i + 0x100);
    out += group(0, circles ? "CIRCLE" : "LINE") + group(5, handle) + group(8, "LAYER" + std::to_string(i % 4));
    out += group(10, x) + group(20, y);
    out += circles ? group(40, "0.5") : group(11, x + ".5") + group(21, y + ".5");
  }
  return out + group(0, "ENDSEC") + group(0, "EOF");
}

// A block of one circle inserted as a side × side array.
std::string array(int side) {
  return group(0, "SECTION") + group(2, "BLOCKS") + group(0, "BLOCK") + group(2, "HOLE") + group(10, "0") +
         group(20, "0") + group(0, "CIRCLE") + group(5, "2A") + group(8, "CUT") + group(10, "0") +
         group(20, "0") + group(40, "1") + group(0, "ENDBLK") + group(0, "ENDSEC") + group(0, "SECTION") +
         group(2, "ENTITIES") + group(0, "INSERT") + group(2, "HOLE") + group(10, "0") + group(20, "0") +
         group(70, std::to_string(side)) + group(71, std::to_string(side)) + group(44, "3") + group(45, "3") +
         group(0, "ENDSEC") + group(0, "EOF");
}

void held_per_entity(benchmark::State& state, const std::string& dxf) {
  std::size_t entities_read = 0;
  double per_entity = 0;
  for (auto _ : state) {
    const std::size_t before = held;
    auto drawing = kavrin_io_dxf::read(dxf);
    if (!drawing.ok()) {
      state.SkipWithError("the drawing did not read");
      return;
    }
    entities_read = drawing->entities.size();
    per_entity = double(held - before) / double(entities_read);
    benchmark::DoNotOptimize(drawing);
  }
  state.counters["entities"] = double(entities_read);
  state.counters["bytes_per_entity"] = per_entity;
}

enum class Part { Circle, LineSquare, OpenSlot };

// n parts on the layer CUT, apart from each other: circles, squares of four lines, or open slots
// of a line and a half circle (each a contour with an open_contour finding).
std::string parts(std::size_t n, Part part) {
  std::string out = group(0, "SECTION") + group(2, "ENTITIES");
  const auto line = [&](double x0, double y0, double x1, double y1) {
    out += group(0, "LINE") + group(8, "CUT") + group(10, std::to_string(x0)) + group(20, std::to_string(y0)) +
           group(11, std::to_string(x1)) + group(21, std::to_string(y1));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2.0 * double(i % 1000), y = 2.0 * double(i / 1000);
    if (part == Part::Circle) {
      out += group(0, "CIRCLE") + group(8, "CUT") + group(10, std::to_string(x)) + group(20, std::to_string(y)) +
             group(40, "0.5");
      continue;
    }
    if (part == Part::OpenSlot) {
      line(x, y, x + 1, y);
      out += group(0, "ARC") + group(8, "CUT") + group(10, std::to_string(x + 1)) +
             group(20, std::to_string(y + 0.25)) + group(40, "0.25") + group(50, "-90") + group(51, "90");
      continue;
    }
    line(x, y, x + 1, y);
    line(x + 1, y, x + 1, y + 1);
    line(x + 1, y + 1, x, y + 1);
    line(x, y + 1, x, y);
  }
  return out + group(0, "ENDSEC") + group(0, "EOF");
}

void held_per_contour(benchmark::State& state, const std::string& dxf) {
  auto drawing = kavrin_io_dxf::read(dxf);
  if (!drawing.ok()) {
    state.SkipWithError("the drawing did not read");
    return;
  }
  kavrin_inspect::Profile profile = kavrin_inspect::Profile::cut_etch();
  profile.unit = kavrin_geom::DrawingUnit::Mm;
  double bytes = 0, held_blocks = 0, peak_bytes = 0;
  std::size_t contours = 0;
  for (auto _ : state) {
    const std::size_t before = held, blocks_before = blocks;
    peak = before;
    const kavrin_inspect::Analysis analysis = kavrin_inspect::analyze(*drawing, profile);
    contours = analysis.contours.size();
    bytes = double(held - before) / double(contours);
    held_blocks = double(blocks - blocks_before) / double(contours);
    peak_bytes = double(peak - before) / double(contours);
    benchmark::DoNotOptimize(analysis);
  }
  state.counters["contours"] = double(contours);
  state.counters["bytes_per_contour"] = bytes;
  state.counters["blocks_per_contour"] = held_blocks;
  state.counters["peak_bytes_per_contour"] = peak_bytes;
}

void BM_HeldPerLine(benchmark::State& state) { held_per_entity(state, entities(200'000, false)); }
void BM_HeldPerCircle(benchmark::State& state) { held_per_entity(state, entities(200'000, true)); }
void BM_HeldPerArrayedCircle(benchmark::State& state) { held_per_entity(state, array(1000)); }
BENCHMARK(BM_HeldPerLine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeldPerCircle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeldPerArrayedCircle)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ContourHeldPerCircle(benchmark::State& state) { held_per_contour(state, parts(200'000, Part::Circle)); }
void BM_ContourHeldPerLineSquare(benchmark::State& state) {
  held_per_contour(state, parts(200'000, Part::LineSquare));
}
void BM_ContourHeldPerOpenSlot(benchmark::State& state) { held_per_contour(state, parts(200'000, Part::OpenSlot)); }
BENCHMARK(BM_ContourHeldPerCircle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContourHeldPerLineSquare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContourHeldPerOpenSlot)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
