// Throughput of the ZIP reader: inflating (whole and in pieces), CRC-32, and reading a delivery
// of 5,000 entries of 64 KiB (320 MiB) into a package. Bytes processed are bytes of output.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_zip/crc32.hpp"
#include "kavrin_zip/inflate.hpp"
#include "zip_builder.hpp"

namespace {

constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

// Text like a sheet's XML or a DXF: tags, words and numbers.
std::string sample_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char* const words[] = {"<c r=\"B",           "\" t=\"s\"><v>", "</v></c>",
                               "\n  0\nLINE\n  8\n", "Blech 2mm ",     "1.4301",
                               "</row><row r=\"",    " 10\n"};
  std::string out;
  while (out.size() < size) {
    out += words[random() % 8];
    out += std::to_string(random() % 100000);
  }
  out.resize(size);
  return out;
}

const std::string& text() {
  static const std::string data = sample_text(32u << 20, 1);
  return data;
}

void inflate_whole(benchmark::State& state, const std::string& data) {
  const std::string deflated = kavrin_zip::testing::deflate_raw(data, 6);
  for (auto _ : state) {
    auto out = kavrin_zip::inflate(deflated, kNoLimit);
    if (!out.ok() || out->size() != data.size()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_InflateText(benchmark::State& state) { inflate_whole(state, text()); }
BENCHMARK(BM_InflateText)->Unit(benchmark::kMillisecond);

void BM_InflateZeros(benchmark::State& state) {
  inflate_whole(state, std::string(256u << 20, '\0'));
}
BENCHMARK(BM_InflateZeros)->Unit(benchmark::kMillisecond);

void BM_InflateTextInPieces(benchmark::State& state) {
  const std::string deflated = kavrin_zip::testing::deflate_raw(text(), 6);
  for (auto _ : state) {
    kavrin_zip::Inflater inflater(deflated, kNoLimit);
    for (;;) {
      auto piece = inflater.next();
      if (!piece.ok()) state.SkipWithError("inflate failed");
      if (!piece.ok() || piece->empty()) break;
      benchmark::DoNotOptimize(piece->data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_InflateTextInPieces)->Unit(benchmark::kMillisecond);

void BM_Crc32(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_zip::crc32(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

void BM_PackageFromZip(benchmark::State& state) {
  constexpr std::size_t kEntries = 5000;
  constexpr std::size_t kEntryBytes = 64u << 10;
  kavrin_zip::testing::ZipBuilder zip;
  for (std::size_t i = 0; i < kEntries; ++i)
    zip.add("drawings/part" + std::to_string(i) + ".dxf",
            sample_text(kEntryBytes, static_cast<unsigned>(i)));
  const std::string archive = zip.build();
  for (auto _ : state) {
    auto package = kavrin_engine::package::Package::from_zip(archive, {});
    if (package.files().size() != kEntries) state.SkipWithError("entries missing");
    benchmark::DoNotOptimize(package);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntries * kEntryBytes));
}
BENCHMARK(BM_PackageFromZip)->Unit(benchmark::kMillisecond);

}  // namespace
