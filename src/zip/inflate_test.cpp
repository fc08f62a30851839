/*
 * Checks the decoder against zlib and against streams built bit by bit. Seeded sample data is
 * deflated by zlib, then decoded both by the one-call function and by the piecewise interface, and
 * both results must equal the original. Further tests cut streams short and set output limits,
 * expecting a specific error each time. For inputs zlib would not produce, a small bit writer
 * assembles blocks by hand, and a table pairs each with its expected output or error.
 */
#include "kavrin_zip/inflate.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zip_builder.hpp"

namespace kavrin_zip {
namespace {

using kavrin_model::Result;
using testing::deflate_raw;

// 1 TiB, far above the largest sample (2,100,000 bytes), so tests passing it never depend on the
// limit.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

enum class Kind { Random, Text, Runs };

// The same kind, size and seed give the same bytes, so a failure can be repeated. Each pass of the
// loop adds at least one byte, and the final resize trims the overshoot. Size 0 skips the loop and
// gives an empty string.
std::string sample(Kind kind, std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  out.reserve(size + 64);
  const char* const words[] = {"<row r=\"", "\"><c t=\"s\"><v>", "</v></c>", "Blech ", "M8x20 ",
                               "part-",     "drawing",           " 1.4301 ", "\n"};
  while (out.size() < size) {
    switch (kind) {
      case Kind::Random:
        out += static_cast<char>(random());
        break;
      case Kind::Text:
        // The 9 must match the number of entries in words.
        out += words[random() % 9];
        if (random() % 3 == 0) out += std::to_string(random() % 100000);
        break;
      case Kind::Runs: {
        // Repeats at distances 1 to 7, which the decoder copies byte by byte.
        const std::size_t period = 1 + random() % 7;
        const std::size_t length = random() % 300;
        const std::size_t start = out.size();
        for (std::size_t i = 0; i < period; ++i) out += static_cast<char>(random());
        // Reads bytes this loop has itself appended once i reaches period: with period 2, bytes
        // "ab" and length 5, the result is "abababa". The string is already period bytes longer
        // than start + i, so the index stays in range.
        for (std::size_t i = 0; i < length; ++i) out += out[start + i];
        break;
      }
    }
  }
  out.resize(size);
  return out;
}

// The output of the streaming interface, pieces checked and joined.
Result<std::string, InflateError> inflate_in_pieces(std::string_view input, std::uint64_t limit) {
  Inflater inflater(input, limit);
  std::string out;
  for (;;) {
    auto piece = inflater.next();
    if (!piece.ok()) return kavrin_model::fail(piece.error());
    // An empty piece is the end-of-stream signal, so a stream that decodes to nothing ends on the
    // first call.
    if (piece->empty()) break;
    EXPECT_LE(piece->size(), std::size_t{1} << 17);
    out += *piece;
  }
  EXPECT_EQ(inflater.produced(), out.size());
  return out;
}

// The sizes 32768 and 32769 straddle deflate's 32 KiB window. 200000 bytes at level 0 need several
// stored blocks, since one holds at most 65535, and 2100000 bytes need at least 17 pieces of the
// 128 KiB allowed above.
TEST(Inflate, AgreesWithZlib) {
  for (Kind kind : {Kind::Random, Kind::Text, Kind::Runs}) {
    for (std::size_t size : {0u, 1u, 100u, 4095u, 32768u, 32769u, 200000u, 2100000u}) {
      const std::string data = sample(kind, size, static_cast<unsigned>(size));
      for (int level : {0, 1, 6, 9}) {
        const std::string deflated = deflate_raw(data, level);
        auto whole = inflate(deflated, kNoLimit);
        ASSERT_TRUE(whole.ok()) << describe(whole.error()) << " size " << size << " level "
                                << level;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of sample data;
        // size and level are enough to rebuild the case.
        EXPECT_TRUE(*whole == data) << "size " << size << " level " << level;
        auto pieces = inflate_in_pieces(deflated, kNoLimit);
        ASSERT_TRUE(pieces.ok());
        EXPECT_TRUE(*pieces == data) << "size " << size << " level " << level;
      }
    }
  }
}

// The strategies steer zlib to different streams: Z_FIXED rules out dynamic codes, Z_HUFFMAN_ONLY
// uses no matches, and Z_RLE limits matches to distance one.
TEST(Inflate, AgreesWithZlibOnEveryStrategy) {
  for (Kind kind : {Kind::Random, Kind::Text, Kind::Runs}) {
    const std::string data = sample(kind, 300000, 3);
    for (int strategy : {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED}) {
      auto out = inflate(deflate_raw(data, 6, strategy), kNoLimit);
      ASSERT_TRUE(out.ok()) << describe(out.error()) << " strategy " << strategy;
      EXPECT_TRUE(*out == data) << "strategy " << strategy;
    }
  }
}

// Level 0 puts the cuts inside stored lengths and data, level 9 inside Huffman-coded blocks. The
// loop stops before the full size because only proper prefixes must fail; cut 0 is the empty
// input.
TEST(Inflate, EveryCutShortStreamIsTruncated) {
  const std::string data = sample(Kind::Text, 2000, 5);
  for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
    for (int level : {0, 9}) {
      const std::string deflated = deflate_raw(data, level, strategy);
      for (std::size_t cut = 0; cut < deflated.size(); ++cut) {
        auto out = inflate(std::string_view(deflated).substr(0, cut), kNoLimit);
        ASSERT_FALSE(out.ok()) << "cut " << cut;
        EXPECT_EQ(out.error(), InflateError::Truncated) << "cut " << cut << " level " << level;
      }
    }
  }
}

TEST(Inflate, OutputStopsAtTheLimit) {
  const std::string data = sample(Kind::Text, 5000, 9);
  const std::string deflated = deflate_raw(data);
  EXPECT_TRUE(inflate(deflated, data.size()).ok());
  // The limit is inclusive: 5000 bytes pass with a limit of 5000 and fail with 4999.
  auto over = inflate(deflated, data.size() - 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), InflateError::OverLimit);

  // 16 MiB of zeros against a 1 MiB limit: nothing past the limit is handed out.
  const std::string zeros = deflate_raw(std::string(16u << 20, '\0'), 9);
  Inflater inflater(zeros, 1u << 20);
  for (;;) {
    auto piece = inflater.next();
    if (!piece.ok()) {
      EXPECT_EQ(piece.error(), InflateError::OverLimit);
      break;
    }
    // An empty piece would mean the stream ended normally, and without this assertion the loop
    // could then spin forever.
    ASSERT_FALSE(piece->empty());
  }
  EXPECT_LE(inflater.produced(), 1u << 20);
  // The error has to persist: another call after the failure must report it again rather than
  // resume.
  EXPECT_EQ(inflater.next().error(), InflateError::OverLimit);
}

// Hand-made deflate bits: fields least significant bit first, Huffman codes most significant
// bit first.
class Bits {
 public:
  // put(6, 3) emits 0, 1, 1, whereas code(6, 3) emits 1, 1, 0. Using the wrong one for a field or
  // a code gives a different stream without any complaint here.
  Bits& put(unsigned value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) bit((value >> i) & 1u);
    return *this;
  }
  Bits& code(unsigned value, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit((value >> i) & 1u);
    return *this;
  }
  // Pads with zero bits to a byte boundary first, so an empty argument only aligns. The raw bytes
  // are not counted in used_, which is harmless because only used_ modulo 8 is ever read.
  Bits& bytes(std::string_view raw) {
    while (used_ % 8 != 0) bit(0);
    out_ += raw;
    return *this;
  }
  // One symbol of the fixed literal/length code.
  Bits& fixed(unsigned s) {
    // For example 'a' (97) becomes 0x30 + 97 = 145 in eight bits, and 256, the end of block,
    // becomes seven zero bits. Symbols 286 and 287 have codes too, though no valid stream uses
    // them.
    if (s < 144) return code(0x30 + s, 8);
    if (s < 256) return code(0x190 + s - 144, 9);
    if (s < 280) return code(s - 256, 7);
    return code(0xC0 + s - 280, 8);
  }
  // A final dynamic block header whose code-length code gives symbols 0 to 12 four bits and 13
  // to 18 five bits; the code lengths follow as code_length() calls.
  Bits& dynamic_header(unsigned literals, unsigned distances) {
    // Counts are stored less their minimum, so literals must be at least 257 and distances at
    // least 1, or the unsigned subtraction wraps.
    put(1, 1).put(2, 2).put(literals - 257, 5).put(distances - 1, 5).put(19 - 4, 4);
    // Deflate fixes this order of code-length symbols. Thirteen four-bit and six five-bit codes
    // fill the code space exactly: 13/16 + 6/32 = 1.
    for (unsigned s : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15})
      put(s <= 12 ? 4 : 5, 3);
    return *this;
  }
  // Canonical numbering gives 0 to 12 the codes 0 to 12; the first five-bit code is then 13 * 2 =
  // 26, and symbol 18 gets 31.
  Bits& code_length(unsigned s) { return s <= 12 ? code(s, 4) : code(26 + s - 13, 5); }
  // A final dynamic block header with these code lengths, given as (symbol, length) pairs.
  Bits& dynamic(std::initializer_list<std::pair<unsigned, unsigned>> literal_lengths,
                std::initializer_list<std::pair<unsigned, unsigned>> distance_lengths) {
    // Symbols not listed get length 0, and the list grows to the highest symbol named. The minimum
    // sizes are the smallest counts the header can express, so "no distance codes" is written as
    // one distance of length 0.
    const auto lengths = [](auto pairs, std::size_t at_least) {
      std::vector<unsigned> out(at_least, 0);
      for (auto [s, length] : pairs) {
        if (s >= out.size()) out.resize(s + 1, 0);
        out[s] = length;
      }
      return out;
    };
    const auto literals = lengths(literal_lengths, 257);
    const auto distances = lengths(distance_lengths, 1);
    dynamic_header(static_cast<unsigned>(literals.size()), static_cast<unsigned>(distances.size()));
    for (unsigned length : literals) code_length(length);
    for (unsigned length : distances) code_length(length);
    return *this;
  }
  // Appends an unfinished byte with its upper bits zero and leaves the builder unchanged.
  std::string str() const { return out_ + (used_ % 8 ? std::string(1, pending_) : ""); }

 private:
  // Fills each byte from its lowest bit up. Bits are only ORed in, so b must be 0 or 1 and
  // pending_ must be cleared after each full byte.
  void bit(unsigned b) {
    pending_ = static_cast<char>(pending_ | (b << (used_ % 8)));
    if (++used_ % 8 == 0) {
      out_ += pending_;
      pending_ = 0;
    }
  }
  std::string out_;
  char pending_ = 0;
  std::size_t used_ = 0;
};

Bits fixed_block() { return Bits().put(1, 1).put(1, 2); }
// A final stored block with these length fields and data.
std::string stored_block(unsigned length, unsigned complement, std::string_view data) {
  // The complement is passed separately so that it can disagree with the length; for length 2 the
  // matching value is 0xfffd.
  return Bits().put(1, 1).put(0, 2).bytes("").put(length, 16).put(complement, 16).bytes(data).str();
}

TEST(Inflate, HandMadeStreams) {
  struct Case {
    const char* title;
    std::string input;
    Result<std::string, InflateError> expected;
  };
  using kavrin_model::fail;
  // In the one-bit distance case, lengths 2, 2 and 1 for 'a', 256 and 257 give the codes 10, 11
  // and 0. The bits then read 'a', length 3, distance 1, end: "aaaa". Two repeats of 11 + 127 =
  // 138 zeros make 276, past the 258 lengths declared. Trailing put(0, 16) calls leave bits to
  // read, so the expected error is not confused with truncation.
  const Case cases[] = {
      {"empty input", "", fail(InflateError::Truncated)},
      {"reserved block type", Bits().put(1, 1).put(3, 2).str(), fail(InflateError::BadBlockType)},
      {"stored block", stored_block(2, 0xfffd, "ab"), std::string("ab")},
      {"stored length against its complement", stored_block(2, 0xfffc, "ab"),
       fail(InflateError::BadStoredLength)},
      {"stored block cut short", stored_block(3, 0xfffc, "ab"), fail(InflateError::Truncated)},
      {"fixed block with a match", fixed_block().fixed('a').fixed(257).code(0, 5).fixed(256).str(),
       std::string("aaaa")},
      {"match before any output", fixed_block().fixed(257).code(0, 5).fixed(256).str(),
       fail(InflateError::DistanceTooFar)},
      {"match one byte too far", fixed_block().fixed('a').fixed(257).code(1, 5).fixed(256).str(),
       fail(InflateError::DistanceTooFar)},
      {"literal/length code 286", fixed_block().fixed(286).str(), fail(InflateError::BadSymbol)},
      {"literal/length code 287", fixed_block().fixed(287).str(), fail(InflateError::BadSymbol)},
      {"distance code 30", fixed_block().fixed('a').fixed(257).code(30, 5).str(),
       fail(InflateError::BadSymbol)},
      {"a single one-bit distance code",
       Bits()
           .dynamic({{'a', 2}, {256, 2}, {257, 1}}, {{0, 1}})
           .code(2, 2)
           .code(0, 1)
           .code(0, 1)
           .code(3, 2)
           .str(),
       std::string("aaaa")},
      {"a distance in a block without distance codes",
       Bits()
           .dynamic({{'a', 2}, {256, 2}, {257, 1}}, {{0, 0}})
           .code(2, 2)
           .code(0, 1)
           .code(0, 8)
           .str(),
       fail(InflateError::BadSymbol)},
      {"over-subscribed literal/length code",
       Bits().dynamic({{0, 1}, {1, 1}, {256, 1}}, {{0, 1}}).str(),
       fail(InflateError::BadCodeLengths)},
      {"incomplete literal/length code", Bits().dynamic({{0, 2}, {256, 2}}, {{0, 1}}).str(),
       fail(InflateError::BadCodeLengths)},
      {"no end-of-block code", Bits().dynamic({{0, 1}, {1, 1}}, {{0, 1}}).str(),
       fail(InflateError::BadCodeLengths)},
      {"over-subscribed distance code",
       Bits().dynamic({{0, 1}, {256, 1}}, {{0, 1}, {1, 1}, {2, 1}}).str(),
       fail(InflateError::BadCodeLengths)},
      {"incomplete two-bit distance code", Bits().dynamic({{0, 1}, {256, 1}}, {{0, 2}}).str(),
       fail(InflateError::BadCodeLengths)},
      {"287 literal/length codes",
       Bits().put(1, 1).put(2, 2).put(30, 5).put(0, 5).put(0, 4).put(0, 16).str(),
       fail(InflateError::BadCodeLengths)},
      {"31 distance codes",
       Bits().put(1, 1).put(2, 2).put(0, 5).put(30, 5).put(0, 4).put(0, 16).str(),
       fail(InflateError::BadCodeLengths)},
      {"incomplete code-length code",
       Bits()
           .put(1, 1)
           .put(2, 2)
           .put(0, 5)
           .put(0, 5)
           .put(0, 4)
           .put(0, 9)
           .put(1, 3)
           .put(0, 16)
           .str(),
       fail(InflateError::BadCodeLengths)},
      {"repeat with nothing before it",
       Bits().dynamic_header(257, 1).code_length(16).put(0, 2).put(0, 16).str(),
       fail(InflateError::BadCodeLengths)},
      {"repeat past the last code length",
       Bits().dynamic_header(257, 1).code_length(18).put(127, 7).code_length(18).put(127, 7).str(),
       fail(InflateError::BadCodeLengths)},
      {"final block followed by garbage", fixed_block().fixed('z').fixed(256).bytes("junk").str(),
       std::string("z")},
  };
  for (const Case& c : cases) {
    auto out = inflate(c.input, kNoLimit);
    // Must come first: it settles whether the value or the error may be read below. A mismatch
    // ends the test, leaving later cases unrun.
    ASSERT_EQ(out.ok(), c.expected.ok()) << c.title;
    if (out.ok()) {
      EXPECT_EQ(*out, *c.expected) << c.title;
    } else {
      EXPECT_EQ(out.error(), c.expected.error()) << c.title << ": " << describe(out.error());
    }
  }
}

}  // namespace
}  // namespace kavrin_zip
