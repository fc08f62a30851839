// Throughput of the ZIP reader: inflating (whole and in pieces), CRC-32, and reading a delivery
// of 5,000 entries of 64 KiB (320 MiB) into a package; bytes processed are bytes of output.
// Deflate of a 64 MB DXF, a 20 MB worksheet and 16 MB of random bytes, ours and zlib's at level
// 6 in the same run; bytes processed are bytes of input, and "size" is the output over the input.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_zip/crc32.hpp"
#include "kavrin_zip/deflate.hpp"
#include "kavrin_zip/inflate.hpp"
#include "zip_builder.hpp"

namespace {

// 2^40 bytes, far above the largest output here (256 MiB), so the limit never cuts an inflation
// short.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

// Text like a sheet's XML or a DXF: tags, words and numbers.
std::string sample_text(std::size_t size, unsigned seed) {
  // A fixed seed gives the same sequence on every run, so figures of different runs refer to the
  // same input.
  std::mt19937 random(seed);
  const char* const words[] = {"<c r=\"B",           "\" t=\"s\"><v>", "</v></c>",
                               "\n  0\nLINE\n  8\n", "Blech 2mm ",     "1.4301",
                               "</row><row r=\"",    " 10\n"};
  std::string out;
  while (out.size() < size) {
    // The 8 must equal the number of entries in words.
    out += words[random() % 8];
    out += std::to_string(random() % 100000);
  }
  // The loop may overshoot by part of a word and its number; the cut makes the length exact, which
  // the byte counts rely on.
  out.resize(size);
  return out;
}

const std::string& text() {
  // Built on the first call and shared by the benchmarks that use it; later calls cost only a
  // reference.
  static const std::string data = sample_text(32u << 20, 1);
  return data;
}

void inflate_whole(benchmark::State& state, const std::string& data) {
  // Deflated once, ahead of the timed loop, so only inflating is measured.
  const std::string deflated = kavrin_zip::testing::deflate_raw(data, 6);
  for (auto _ : state) {
    auto out = kavrin_zip::inflate(deflated, kNoLimit);
    // The size is looked at only if the result is ok, since a failed one holds no string. A wrong
    // length counts as a failure too.
    if (!out.ok() || out->size() != data.size()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_InflateText(benchmark::State& state) { inflate_whole(state, text()); }
BENCHMARK(BM_InflateText)->Unit(benchmark::kMillisecond);

void BM_InflateZeros(benchmark::State& state) {
  // 256 MiB of zeros is the extreme of long matches: deflate shrinks by at most about 1032 to 1,
  // so the input may be as small as some 260 KB, and the time goes almost wholly into copying
  // output.
  inflate_whole(state, std::string(256u << 20, '\0'));
}
BENCHMARK(BM_InflateZeros)->Unit(benchmark::kMillisecond);

void BM_InflateTextInPieces(benchmark::State& state) {
  const std::string deflated = kavrin_zip::testing::deflate_raw(text(), 6);
  for (auto _ : state) {
    // An inflater is used up by one pass over its input, so each iteration needs a fresh one.
    kavrin_zip::Inflater inflater(deflated, kNoLimit);
    for (;;) {
      auto piece = inflater.next();
      if (!piece.ok()) state.SkipWithError("inflate failed");
      // An empty piece marks the end of the data. A failed one must leave the loop as well, before
      // the lines below reach for its bytes.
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
  // The index serves as name and seed: names stay distinct, so the file count below can reach
  // 5,000, and no entry is simply a copy of its neighbour.
  for (std::size_t i = 0; i < kEntries; ++i)
    zip.add("drawings/part" + std::to_string(i) + ".dxf",
            sample_text(kEntryBytes, static_cast<unsigned>(i)));
  const std::string archive = zip.build();
  for (auto _ : state) {
    auto package = kavrin_engine::package::Package::from_zip(archive, {});
    if (package.files().size() != kEntries) state.SkipWithError("entries missing");
    benchmark::DoNotOptimize(package);
  }
  // One iteration counts 5,000 * 65,536 = 327,680,000 bytes, the inflated size and not that of the
  // archive.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntries * kEntryBytes));
}
BENCHMARK(BM_PackageFromZip)->Unit(benchmark::kMillisecond);

// An ASCII DXF of lines, arcs and polylines with coordinates of three decimals.
const std::string& dxf() {
  static const std::string data = [] {
    std::mt19937 random(5);
    std::string out = "  0\nSECTION\n  2\nENTITIES\n";
    // Appends a group code line and its value line. The fraction is not padded: draws of 12 and 7
    // give "12.7", not "12.007".
    auto coordinate = [&](const char* code) {
      out += code;
      out += std::to_string(random() % 400) + "." + std::to_string(random() % 1000) + "\n";
    };
    // The size is tested between entities only, so the text ends with a whole entity and passes 64
    // MiB by less than one. It is only compressed here, never read as a drawing.
    while (out.size() < (64u << 20)) {
      switch (random() % 3) {
        case 0:
          out += "  0\nLINE\n  5\n" + std::to_string(random() % 65536) + "\n  8\nCUT\n";
          // The comma operator runs its parts from left to right, which keeps x, y and z in their
          // order in the text.
          coordinate(" 10\n"), coordinate(" 20\n"), out += " 30\n0.0\n";
          coordinate(" 11\n"), coordinate(" 21\n"), out += " 31\n0.0\n";
          break;
        case 1:
          out += "  0\nARC\n  8\nCUT\n";
          coordinate(" 10\n"), coordinate(" 20\n"), coordinate(" 40\n");
          out += " 50\n" + std::to_string(random() % 360) + ".0\n 51\n" +
                 std::to_string(random() % 360) + ".0\n";
          break;
        default:
          // The 4 after group code 90 is the number of vertices and must match the count of the
          // loop below.
          out += "  0\nLWPOLYLINE\n  8\nETCH\n 90\n4\n 70\n1\n";
          for (int i = 0; i < 4; ++i) coordinate(" 10\n"), coordinate(" 20\n");
      }
    }
    return out;
  }();
  return data;
}

// A worksheet of inline strings and numbers, as the workbook writer makes it.
const std::string& worksheet() {
  static const std::string data = [] {
    std::mt19937 random(6);
    const char* const texts[] = {"Hole diameter changed", "Plate 2 mm", "1.4301", "modified",
                                 "Outer contour", "quote.dxf", "order.dxf", "open"};
    std::string out;
    // Rows are completed before the size is tested again, so the text always ends with a closed
    // row.
    for (unsigned row = 3; out.size() < (20u << 20); ++row) {
      out += "<row r=\"" + std::to_string(row) + "\">";
      for (char column = 'A'; column <= 'H'; ++column) {
        // A char plus a string gives a string, so column 'A' in row 3 becomes "A3".
        const std::string ref = column + std::to_string(row);
        if (random() % 2 == 0)
          out += "<c r=\"" + ref + "\" s=\"0\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                 texts[random() % 8] + "</t></is></c>";
        else
          out += "<c r=\"" + ref + "\" s=\"0\"><v>" + std::to_string(random() % 100000) + "." +
                 std::to_string(random() % 100) + "</v></c>";
      }
      out += "</row>";
    }
    return out;
  }();
  return data;
}

const std::string& noise() {
  static const std::string data = [] {
    std::mt19937 random(7);
    std::string out(16u << 20, '\0');
    // Keeps the low byte of each draw. Such bytes leave deflate nothing to gain, so "size" should
    // come out near 1.
    for (char& c : out) c = static_cast<char>(random());
    return out;
  }();
  return data;
}

void deflate_ours(benchmark::State& state, const std::string& data) {
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string out = kavrin_zip::deflate(data);
    // Kept beyond the loop for the ratio below: 64 MiB deflated to 16 MiB is reported as 0.25.
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["size"] = static_cast<double>(size) / static_cast<double>(data.size());
}

// Mirrors the loop of deflate_ours step by step, including the release of the output in each
// iteration; a change to one belongs in the other, or the two figures no longer compare.
void deflate_zlib(benchmark::State& state, const std::string& data) {
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string out = kavrin_zip::testing::deflate_raw(data, 6);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["size"] = static_cast<double>(size) / static_cast<double>(data.size());
}

// The streaming form in pieces of 1 MiB: its memory is the encoder's fixed state.
void BM_DeflateDxfInPieces(benchmark::State& state) {
  constexpr std::size_t kPiece = 1u << 20;
  for (auto _ : state) {
    kavrin_zip::Deflater deflater;
    std::string out;
    std::size_t total = 0;
    for (std::size_t at = 0; at < dxf().size(); at += kPiece) {
      // substr shortens the last piece to what is left, so the size need not be a multiple of
      // kPiece.
      deflater.write(std::string_view(dxf()).substr(at, kPiece), out);
      total += out.size();
      // Emptied after each piece, so the whole output never gathers in memory; total keeps the
      // count instead.
      out.clear();
    }
    // Must follow the last write. It appends what the encoder still held back to an empty string,
    // so total plus this size is the full output.
    deflater.finish(out);
    benchmark::DoNotOptimize(total + out.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dxf().size()));
}
BENCHMARK(BM_DeflateDxfInPieces)->Unit(benchmark::kMillisecond);

// The second argument is only the label in the benchmark's name. The third is evaluated when the
// benchmark runs, before the timed loop is entered, so making the data is not measured.
BENCHMARK_CAPTURE(deflate_ours, dxf, dxf())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deflate_zlib, dxf, dxf())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deflate_ours, worksheet, worksheet())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deflate_zlib, worksheet, worksheet())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deflate_ours, random, noise())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deflate_zlib, random, noise())->Unit(benchmark::kMillisecond);

}  // namespace
