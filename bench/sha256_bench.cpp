// SHA-256 of a package's bytes: the one-shot digest (libcrypto in the native build) against the
// portable hasher that the WebAssembly build uses.
#include <benchmark/benchmark.h>

#include <string>

#include "kavrin_model/sha256.hpp"

namespace {

std::string bytes_of(std::size_t size) {
  std::string out(size, '\0');
  std::uint32_t state = 7;
  for (char& c : out) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  return out;
}

void OneShot(benchmark::State& state) {
  const std::string data = bytes_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_model::sha256(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OneShot)->Arg(1 << 10)->Arg(1 << 24);

void Portable(benchmark::State& state) {
  const std::string data = bytes_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    kavrin_model::Sha256 hasher;
    hasher.update(data);
    benchmark::DoNotOptimize(hasher.finish());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Portable)->Arg(1 << 10)->Arg(1 << 24);

}  // namespace
