// The DXF group writer of kavrin-dwg: a drawing of 1,000,000 entities (LINE, ARC, CIRCLE,
// LWPOLYLINE of 8 vertices, TEXT) described into an answer. Reports the answer's bytes per
// second and the allocations per entity while writing (the document itself is built before).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "documents.hpp"
#include "kavrin_dwg/describe.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kavrin_dwg;

model::Document million() {
  std::vector<model::Entity> entities;
  entities.reserve(1000000);
  for (std::uint64_t i = 0; i < 1000000; ++i) {
    const double x = static_cast<double>(i) * 0.731, y = static_cast<double>(i % 977) * 1.37;
    model::Entity e = testing::line(0x100 + i);
    e.layer = "CUT";
    switch (i % 5) {
      case 0: e.shape = model::Line{{x, y, 0}, {x + 10.25, y + 3.5, 0}}; break;
      case 1: e.dxf_name = "ARC", e.shape = model::Arc{{x, y, 0}, 2.5, 0.25, 2.75}; break;
      case 2: e.dxf_name = "CIRCLE", e.shape = model::Circle{{x, y, 0}, 4.125}; break;
      case 3: {
        model::LwPolyline p{1, 0, {}};
        for (int v = 0; v < 8; ++v) p.vertices.push_back({x + v * 1.5, y + (v % 2) * 2.25, v % 3 ? 0 : 0.4142});
        e.dxf_name = "LWPOLYLINE", e.shape = std::move(p);
        break;
      }
      default: e.dxf_name = "TEXT", e.shape = model::Text{{x, y, 0}, 3.5, "Part 4711-A", 0.5}; break;
    }
    entities.push_back(std::move(e));
  }
  return testing::document(std::move(entities));
}

// Hands out a document built beforehand as the library's own reading does: each entity goes to
// the writer as it is met, and the document returned keeps none. So the entities are neither
// copied nor freed while timed.
class Handing final : public Library {
 public:
  explicit Handing(const model::Document& document) : document_(document) {}
  Reading read(std::string_view, const Settings&, NoteSink&) override { return document_; }
  Reading stream(std::string_view, const Settings&, NoteSink&, EntitySink& entities) override {
    model::Document rest{document_.version, document_.insertion_units, document_.layers, {}};
    for (const model::BlockRecord& record : document_.block_records) {
      entities.record(record);
      for (const model::Entity& entity : record.entities) entities.entity(entity);
      rest.block_records.push_back(
          {record.name, record.flags, record.base_point, record.xref_path, {}});
    }
    return rest;
  }

 private:
  const model::Document& document_;
};

void WriteAnswer(benchmark::State& state) {
  static const model::Document built = million();
  std::uint64_t bytes = 0, allocated = 0;
  for (auto _ : state) {
    Handing library(built);
    const std::uint64_t start = allocations.load();
    const Answer answer = describe("AC1015", library);
    allocated = allocations.load() - start;
    bytes = answer.head.size() + answer.tail.size();
    for (const std::string& chunk : answer.groups) bytes += chunk.size();
    benchmark::DoNotOptimize(answer.groups.data());
    state.PauseTiming();  // the answer is freed outside the timing
    { const Answer dropped = std::move(const_cast<Answer&>(answer)); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["allocations_per_entity"] = static_cast<double>(allocated) / 1e6;
}
BENCHMARK(WriteAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
