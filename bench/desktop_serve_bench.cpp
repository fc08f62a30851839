// Serving the embedded page of kavrin-desktop: finding, expanding and typing every file of the
// set, and the largest file alone (the engine modules, once the page holds them).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "kavrin_desktop/context.hpp"
#include "kavrin_desktop/serving.hpp"

namespace {

using namespace kavrin_desktop;

// Starts from the full address even though the file is at hand, so that the lookup is part of the
// measured work. Returns the expanded size, which the callers add up as bytes served.
std::size_t serve(const AppContext& context, const StoredFile& file) {
  const std::string address = std::string(kPageOrigin) + std::string(file.path);
  const StoredFile* found = resolve(context.files, request_path(address));
  auto bytes = expand(found->data, found->size);
  if (!bytes) std::abort();
  benchmark::DoNotOptimize(content_type(found->path, *bytes));
  // The policy with its script hashes is made for HTML alone, so other files cost only lookup,
  // expansion and typing.
  if (content_type(found->path, *bytes) == "text/html")
    benchmark::DoNotOptimize(
        content_security_policy(context.config, context.files.script_hashes_for(found->path)));
  return bytes->size();
}

// Built on the first call and kept until the process ends, so both benchmarks share one context.
const AppContext& context() {
  static const AppContext built = *build_app_context(embedded_file_set());
  return built;
}

void BM_ServeEveryFile(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state)
    for (const StoredFile& file : context().files.files()) bytes += serve(context(), file);
  // bytes has grown over all iterations, so it is passed without multiplying: two rounds of 3 MB
  // give 6 MB.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["files"] = static_cast<double>(context().files.files().size());
}
BENCHMARK(BM_ServeEveryFile)->Unit(benchmark::kMillisecond);

void BM_ServeLargestFile(benchmark::State& state) {
  const auto files = context().files.files();
  // Picks by the stored size, the one handed to expand, not the expanded size. The set must not be
  // empty, since the result is dereferenced.
  const StoredFile& largest =
      *std::max_element(files.begin(), files.end(), [](auto& a, auto& b) { return a.size < b.size; });
  std::size_t bytes = 0;
  for (auto _ : state) bytes += serve(context(), largest);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetLabel(std::string(largest.path));
}
BENCHMARK(BM_ServeLargestFile)->Unit(benchmark::kMillisecond);

}  // namespace
