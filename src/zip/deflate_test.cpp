/*
 * Tests the deflate encoder and its zlib wrapper on inputs generated from fixed seeds, so that a
 * failure repeats. Streams are decoded by both this library's inflater and zlib, their sizes are
 * held to bounds, and piecewise writing must give the same bytes as one call. Adler-32 is compared
 * with zlib's as well.
 */
#include "kavrin_zip/deflate.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kavrin_zip/adler32.hpp"
#include "kavrin_zip/inflate.hpp"
#include "zip_builder.hpp"

namespace kavrin_zip {
namespace {

constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

// The generator's sequence is fixed by the C++ standard, so a seed names the same bytes on every
// platform.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// An ASCII DXF of many lines and arcs, as a drawing program writes it.
std::string generated_dxf(std::size_t entities) {
  std::mt19937 random(11);
  std::string out = "  0\nSECTION\n  2\nENTITIES\n";
  for (std::size_t i = 0; i < entities; ++i) {
    const bool arc = random() % 3 == 0;
    out += arc ? "  0\nARC\n  8\nCUT\n 10\n" : "  0\nLINE\n  8\nCUT\n 10\n";
    out += std::to_string(static_cast<double>(random() % 200000) / 1000.0);
    out += "\n 20\n" + std::to_string(static_cast<double>(random() % 100000) / 1000.0);
    out += arc ? "\n 40\n5.5\n 50\n0.0\n 51\n90.0\n" : "\n 11\n12.5\n 21\n40.0\n";
  }
  return out + "  0\nENDSEC\n  0\nEOF\n";
}

// Text that repeats at distances past the 32 KiB window as well as within it.
std::string text_across_window() {
  // The copies start 40,006 and then 40,000 bytes after the one before, beyond the 32,768 a
  // deflate distance reaches, so a copy cannot be matched to the previous one.
  std::string block = random_bytes(40000, 3);
  for (char& c : block) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
  return block + "middle" + block + block.substr(0, 1000);
}

// Must return void for ASSERT_TRUE, which leaves only this helper: the caller's loop goes on to
// its next case. Comparing inside EXPECT_TRUE keeps megabytes of data out of a failure message.
void expect_round_trip(const std::string& input, const std::string& label, int level = 6) {
  const std::string deflated = deflate(input, level);
  const auto ours = inflate(deflated, kNoLimit);
  ASSERT_TRUE(ours.ok()) << label << ": " << describe(ours.error());
  EXPECT_TRUE(*ours == input) << label << ": our inflater";
  EXPECT_TRUE(testing::inflate_raw(deflated) == input) << label << ": zlib";
}

TEST(Deflate, RoundTripsThroughBothInflaters) {
  // 65,535 is the longest stored block and 258 the longest match; the neighbouring sizes step just
  // past each.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"one byte", "x"},
      {"65,535 bytes", random_bytes(65535, 1)},
      {"65,536 bytes", std::string(65536, 'q')},
      {"run of 258", std::string(258, 'a')},
      {"run of 259", std::string(259, 'a')},
      {"10 MB of zeros", std::string(10'000'000, '\0')},
      {"16 MB of random bytes", random_bytes(16u << 20, 2)},
      {"text across the window", text_across_window()},
      {"generated DXF", generated_dxf(50000)},
  };
  for (const auto& [label, input] : cases) expect_round_trip(input, label);
}

TEST(Deflate, EveryLevelRoundTrips) {
  const std::string dxf = generated_dxf(3000);
  const std::string mixed = dxf + random_bytes(5000, 4) + dxf.substr(0, 20000);
  // Levels -1 and 10 lie outside the table and are clamped to 0 and 9.
  for (int level = -1; level <= 10; ++level)
    expect_round_trip(mixed, "level " + std::to_string(level), level);
}

TEST(Deflate, CompressesLikeZlibAndStoresRandomBytes) {
  const std::string dxf = generated_dxf(20000);
  const std::size_t ours = deflate(dxf).size();
  const std::size_t zlib = testing::deflate_raw(dxf, 6).size();
  EXPECT_LE(ours, zlib * 103 / 100) << "ours " << ours << ", zlib " << zlib;
  // Random bytes go into stored blocks: five bytes of framing per block of 16 KiB.
  const std::string noise = random_bytes(1u << 20, 5);
  // For 1 MiB the allowance is 5 * (64 + 2) = 330 bytes.
  EXPECT_LE(deflate(noise).size(), noise.size() + 5 * (noise.size() / 16384 + 2));
  // Matches of at most 258 bytes need some 38,760 of them, each at least one bit for length and
  // one for distance: about 9,690 bytes before any block headers.
  EXPECT_LT(deflate(std::string(10'000'000, '\0')).size(), 12000u);
  // Input that turns compressible after random bytes is compressed again: text with matches, and
  // text of few letters without any (its Huffman code saves a quarter).
  std::string letters = random_bytes(200000, 8);
  // 64 divides 256, so the letters stay equally likely and cost six bits of eight.
  for (char& c : letters) c = static_cast<char>('A' + static_cast<unsigned char>(c) % 64);
  for (const std::string& tail : {dxf, letters}) {
    const std::size_t alone = deflate(tail).size();
    const std::size_t after_noise = deflate(noise + tail + noise).size();
    EXPECT_LE(after_noise, 2 * noise.size() + alone + alone / 50 + 5 * (2 * noise.size() / 16384 + 4))
        << "alone " << alone;
  }
}

TEST(Deflate, OutputDependsOnlyOnTheInput) {
  const std::string input = generated_dxf(20000) + random_bytes(200000, 6) + text_across_window();
  const std::string whole = deflate(input);
  // 261 is one byte short of the lookahead the encoder waits for, 65,535 one short of its buffer,
  // and 100,000 more than the buffer holds.
  EXPECT_EQ(deflate(input), whole);
  // Fed in pieces of many sizes, the stream is the same byte for byte.
  for (std::size_t piece : {1u, 7u, 261u, 4096u, 65535u, 100000u}) {
    Deflater deflater;
    std::string out;
    for (std::size_t at = 0; at < input.size(); at += piece)
      deflater.write(std::string_view(input).substr(at, piece), out);
    deflater.finish(out);
    EXPECT_TRUE(out == whole) << "pieces of " << piece;
  }
}

TEST(Adler32, AgreesWithZlibWholeAndInParts) {
  EXPECT_EQ(adler32(""), 1u);
  EXPECT_EQ(adler32("Wikipedia"), 0x11E60398u);
  // zlib sums at most 5,552 bytes before reducing modulo 65,521, so these sizes straddle that
  // step.
  for (std::size_t size : {1u, 5551u, 5552u, 5553u, 100000u}) {
    const std::string data = random_bytes(size, static_cast<unsigned>(size));
    // The leading :: picks zlib's function over the one under test.
    const auto expected = static_cast<std::uint32_t>(::adler32(
        1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    EXPECT_EQ(adler32(data), expected) << size;
    const std::string_view view(data);
    EXPECT_EQ(adler32(view.substr(size / 2), adler32(view.substr(0, size / 2))), expected) << size;
  }
}

TEST(ZlibDeflate, ZlibReadsTheWrappedStream) {
  const std::string input = generated_dxf(2000);
  for (int level : {0, 1, 6, 9}) {
    const std::string wrapped = zlib_deflate(input, level);
    std::string back(input.size(), '\0');
    // Holds the capacity going in and the decoded length coming out; with no spare room, a longer
    // result fails with Z_BUF_ERROR.
    uLongf size = static_cast<uLongf>(back.size());
    ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                           reinterpret_cast<const Bytef*>(wrapped.data()),
                           static_cast<uLong>(wrapped.size())),
              Z_OK)
        << level;
    EXPECT_TRUE(back == input) << level;
  }
  // Level 6 gives 0x7880, which leaves 3 modulo 31; adding 28 makes 0x789C.
  EXPECT_EQ(zlib_deflate("").substr(0, 2), "\x78\x9c");
  // Written in pieces, the stream is the same byte for byte, header and check included.
  for (std::size_t piece : {1u, 1000u, 32768u}) {
    ZlibDeflater deflater(1);
    std::string out;
    for (std::size_t at = 0; at < input.size(); at += piece)
      deflater.write(std::string_view(input).substr(at, piece), out);
    deflater.finish(out);
    EXPECT_TRUE(out == zlib_deflate(input, 1)) << "pieces of " << piece;
  }
  ZlibDeflater nothing;
  std::string out;
  // With no write before it, finish has to put out the header itself.
  nothing.finish(out);
  EXPECT_EQ(out, zlib_deflate(""));
}

}  // namespace
}  // namespace kavrin_zip
