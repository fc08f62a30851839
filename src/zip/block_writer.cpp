/*
 * Encodes blocks of literals and matches as a DEFLATE bit stream. For each block write_block
 * builds Huffman codes from the symbol counts, works out the exact size in bits of the stored,
 * fixed and dynamic forms, and writes the smallest. Bits that do not fill a byte wait in the
 * caller's Bits and go in front of the next block, so the blocks of one stream must share it and
 * be written in order; the final block is padded to a whole byte. A Sink moves the bits through
 * the shared scratch buffer and hands them back when destroyed, so only one may be alive at a time
 * for a Bits.
 */
#include "block_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace kavrin_zip::deflate_blocks {
namespace {

// Match lengths are held minus 3, so 3 to 258 become 0 to 255 and fit a byte. The index is the
// DEFLATE symbol minus 257.
constexpr std::array<std::uint16_t, 29> kLengthBase = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112,
    128, 160, 192, 224, 255};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances are held minus 1. The last symbol starts at 24576 and has 13 extra bits, which reaches
// 32767, a distance of 32768.
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    0,   1,   2,   3,    4,    6,    8,    12,   16,   24,   32,    48,    64,    96,    128,
    192, 256, 384, 512,  768,  1024, 1536, 2048, 3072, 4096, 6144,  8192,  12288, 16384, 24576};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                         4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the header sends the lengths of the code-length code. Zeros at the end of
// this order can be left off.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr std::size_t kEndOfBlock = 256;
constexpr unsigned kMaxBits = 15;
// These lengths are sent in three bits each, so 7 is the largest possible.
constexpr unsigned kMaxCodeLengthBits = 7;
constexpr std::size_t kMaxStored = 65535;

constexpr std::array<std::uint8_t, 256> make_length_symbols() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t symbol = 0; symbol < 28; ++symbol)
    for (std::size_t i = 0; i < (std::size_t{1} << kLengthExtra[symbol]); ++i)
      table[kLengthBase[symbol] + i] = static_cast<std::uint8_t>(symbol);
  // Must follow the loop: symbol 27 covers 224 to 255 and has already filled this slot.
  table[255] = 28;  // length 258 has a symbol of its own
  return table;
}

// Distances minus 1 below 256 index the first half directly; larger ones use slot 256 + (value >>
// 7). That loses nothing, because symbols from 16 up have at least 7 extra bits and so start on
// multiples of 128. Value 24576 goes to slot 256 + 192 = 448, and symbol 29 fills 448 to 511.
constexpr std::array<std::uint8_t, 512> make_distance_symbols() {
  std::array<std::uint8_t, 512> table{};
  for (std::size_t symbol = 0; symbol < 16; ++symbol)
    for (std::size_t i = 0; i < (std::size_t{1} << kDistanceExtra[symbol]); ++i)
      table[kDistanceBase[symbol] + i] = static_cast<std::uint8_t>(symbol);
  for (std::size_t symbol = 16; symbol < 30; ++symbol)
    for (std::size_t i = 0; i < (std::size_t{1} << (kDistanceExtra[symbol] - 7)); ++i)
      table[256 + (kDistanceBase[symbol] >> 7) + i] = static_cast<std::uint8_t>(symbol);
  return table;
}

// A prefix code: the length of each symbol's code and its bits, reversed for writing.
template <std::size_t N>
struct Code {
  // Length 0 means that the symbol is unused and has no code.
  std::array<std::uint8_t, N> length{};
  std::array<std::uint16_t, N> bits{};
};

// Canonical codes: shorter codes come first, and symbols of equal length get consecutive values in
// symbol order, so a decoder can rebuild them from the lengths alone. The fixed code has 24
// lengths of 7, 152 of 8 and 112 of 9, which gives first values of 0, (0 + 24) * 2 = 48 and (48 +
// 152) * 2 = 400.
template <std::size_t N>
constexpr void assign_codes(Code<N>& code) {
  std::array<std::uint16_t, kMaxBits + 1> count{};
  for (std::uint8_t length : code.length) ++count[length];
  // Unused symbols must not push up the first code value.
  count[0] = 0;
  std::array<std::uint16_t, kMaxBits + 1> next{};
  unsigned value = 0;
  for (unsigned length = 1; length <= kMaxBits; ++length) {
    value = (value + count[length - 1]) << 1;
    next[length] = static_cast<std::uint16_t>(value);
  }
  for (std::size_t symbol = 0; symbol < N; ++symbol) {
    const unsigned length = code.length[symbol];
    if (length == 0) continue;
    unsigned forward = next[length]++;
    unsigned reversed = 0;
    // DEFLATE sends a code from its top bit, while BitWriter sends the lowest bit first, so 110 is
    // kept as 011.
    for (unsigned i = 0; i < length; ++i, forward >>= 1) reversed = (reversed << 1) | (forward & 1);
    code.bits[symbol] = static_cast<std::uint16_t>(reversed);
  }
}

// Symbols 286 and 287 are never written but must be counted: without them the 9-bit codes would
// start at 396 instead of 400.
constexpr Code<288> make_fixed_literal_length() {
  Code<288> code{};
  for (std::size_t s = 0; s < 288; ++s)
    code.length[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  assign_codes(code);
  return code;
}

constexpr Code<kDistanceSymbols> make_fixed_distance() {
  Code<kDistanceSymbols> code{};
  code.length.fill(5);
  assign_codes(code);
  return code;
}

constexpr Code<288> kFixedLiteralLength = make_fixed_literal_length();
constexpr Code<kDistanceSymbols> kFixedDistance = make_fixed_distance();

// Huffman code lengths of at most `limit` bits for the frequencies. The tree is built from the
// symbols sorted by (frequency, symbol); lengths past the limit are folded onto it and the code
// made complete again by splitting the deepest shorter codes, then the lengths are handed out
// longest first to the rarest symbols. Fewer than two symbols in use still get two codes of one
// bit, which every decoder takes.
void huffman_lengths(std::span<const std::uint32_t> freq, unsigned limit,
                     std::span<std::uint8_t> lengths) {
  std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
  std::array<std::uint16_t, kLiteralLengthSymbols> sorted{};
  std::size_t n = 0;
  // Collected in symbol order, which the stable sort below keeps among equal frequencies.
  for (std::size_t s = 0; s < freq.size(); ++s)
    if (freq[s] != 0) sorted[n++] = static_cast<std::uint16_t>(s);
  if (n < 2) {
    // If only symbol 7 is used, 7 and 0 get the two codes; if none is, 0 and 1 do. `lengths`
    // therefore needs at least two elements.
    const std::size_t used = n == 1 ? sorted[0] : 0;
    lengths[used] = 1;
    lengths[used == 0 ? 1 : 0] = 1;
    return;
  }
  // Sorted by (frequency, symbol): a stable radix sort on the frequency, a byte a pass. A block's
  // frequencies stay below 2^16 (kBlockSymbols + 1 at most).
  static_assert(kBlockSymbols < 0xFFFF);
  std::array<std::uint16_t, kLiteralLengthSymbols> other{};
  for (unsigned shift = 0; shift < 16; shift += 8) {
    std::array<std::uint16_t, 257> start{};
    // Counted one slot up, so that the running sum leaves in start[d] the first position for digit
    // d.
    for (std::size_t i = 0; i < n; ++i) ++start[((freq[sorted[i]] >> shift) & 0xFF) + 1];
    if (start[1] == n) continue;  // every frequency has these bits zero
    for (std::size_t d = 1; d < start.size(); ++d) start[d] = static_cast<std::uint16_t>(start[d] + start[d - 1]);
    for (std::size_t i = 0; i < n; ++i) other[start[(freq[sorted[i]] >> shift) & 0xFF]++] = sorted[i];
    std::copy(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(n), sorted.begin());
  }

  // Two queues: the leaves in sorted order, the inner nodes in the order they are made.
  std::array<std::uint64_t, 2 * kLiteralLengthSymbols> weight{};
  std::array<std::uint16_t, 2 * kLiteralLengthSymbols> parent{};
  for (std::size_t i = 0; i < n; ++i) weight[i] = freq[sorted[i]];
  std::size_t leaf = 0;
  std::size_t inner = n;
  std::size_t made = n;
  // Takes the lightest node not yet used. Both queues are in ascending weight, so comparing their
  // heads is enough; on a tie the leaf goes first, which keeps the tree shallow.
  auto take = [&] {
    if (leaf < n && (inner == made || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  while (made < 2 * n - 1) {
    const std::size_t a = take();
    const std::size_t b = take();
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<std::uint16_t>(made);
    ++made;
  }
  std::array<std::uint16_t, 2 * kLiteralLengthSymbols> depth{};
  // A parent is always made after its children, so going down from the root, which keeps depth 0,
  // finds each parent's depth already set.
  for (std::size_t i = made - 1; i-- > 0;) depth[i] = static_cast<std::uint16_t>(depth[parent[i]] + 1);

  std::array<std::uint32_t, kMaxBits + 2> count{};
  for (std::size_t i = 0; i < n; ++i) ++count[std::min<unsigned>(depth[i], limit)];
  std::uint32_t kraft = 0;
  // The code space in use, in units of one code of `limit` bits; a complete code uses exactly 1 <<
  // limit. Cutting deeper leaves back to the limit can push the sum above that.
  for (unsigned length = 1; length <= limit; ++length) kraft += count[length] << (limit - length);
  // Each round drops one code of the full length and turns a shorter one into two that are a bit
  // longer, so the number of codes stays the same and the sum falls by one. With limit 3, depths
  // 1, 2, 3, 4, 4 are cut to 1, 2, 3, 3, 3 with sum 4 + 2 + 3 = 9; one round gives 1, 3, 3, 3, 3
  // with sum 8.
  while (kraft > (1u << limit)) {
    --count[limit];
    for (unsigned length = limit - 1; length > 0; --length) {
      if (count[length] != 0) {
        --count[length];
        count[length + 1] += 2;
        break;
      }
    }
    --kraft;
  }
  std::size_t i = 0;
  for (unsigned length = limit; length >= 1; --length)
    for (std::uint32_t c = count[length]; c > 0; --c)
      lengths[sorted[i++]] = static_cast<std::uint8_t>(length);
}

// Bits of the block's symbols (end of block included) under the two codes.
std::uint64_t data_bits(const Block& block, std::span<const std::uint8_t> literal_length,
                        std::span<const std::uint8_t> distance) {
  // End of block is counted once here, whatever its frequency says, to match the single one that
  // write_symbols appends.
  std::uint64_t bits = literal_length[kEndOfBlock];
  for (std::size_t s = 0; s < 256; ++s) bits += std::uint64_t{block.literal_length_freq[s]} * literal_length[s];
  for (std::size_t s = 0; s < 29; ++s)
    bits += std::uint64_t{block.literal_length_freq[257 + s]} * (literal_length[257 + s] + kLengthExtra[s]);
  for (std::size_t s = 0; s < kDistanceSymbols; ++s)
    bits += std::uint64_t{block.distance_freq[s]} * (distance[s] + kDistanceExtra[s]);
  return bits;
}

// The code lengths of a dynamic block's header, run-length coded with symbols 16 to 18.
struct Header {
  Code<kLiteralLengthSymbols> literal_length;
  Code<kDistanceSymbols> distance;
  Code<19> code_length;
  // Every emitted symbol stands for at least one length, so one slot per length is enough.
  std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> symbol{};
  std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> extra{};
  std::size_t symbols = 0;
  std::array<std::uint32_t, 19> freq{};
  std::size_t literal_lengths = 0;  // HLIT + 257
  std::size_t distances = 0;        // HDIST + 1
  std::size_t code_lengths = 0;     // HCLEN + 4

  void emit(unsigned s, unsigned extra_value = 0) {
    symbol[symbols] = static_cast<std::uint8_t>(s);
    extra[symbols++] = static_cast<std::uint8_t>(extra_value);
    ++freq[s];
  }

  // Appends the lengths as literal values and repeats. 140 zeros become an 18 with extra 127 (138
  // zeros) and two plain zeros; eight 8s become an 8, a 16 with extra 3 (six more) and another 8.
  void run_lengths(std::span<const std::uint8_t> lengths) {
    for (std::size_t i = 0; i < lengths.size();) {
      const std::uint8_t value = lengths[i];
      std::size_t run = 1;
      while (i + run < lengths.size() && lengths[i + run] == value) ++run;
      i += run;
      if (value == 0) {
        for (; run >= 11; run -= std::min<std::size_t>(run, 138))
          emit(18, static_cast<unsigned>(std::min<std::size_t>(run, 138) - 11));
        if (run >= 3) {
          emit(17, static_cast<unsigned>(run - 3));
          run = 0;
        }
      } else {
        // Symbol 16 repeats the length before it, so the value itself has to go out first.
        emit(value);
        --run;
        for (; run >= 3; run -= std::min<std::size_t>(run, 6))
          emit(16, static_cast<unsigned>(std::min<std::size_t>(run, 6) - 3));
      }
      for (; run > 0; --run) emit(value);
    }
  }

  // Size of the header without the three bits that open the block. Valid only once code_length and
  // code_lengths are set, that is after build_header.
  std::uint64_t bits() const {
    std::uint64_t total = 5 + 5 + 4 + 3 * code_lengths;
    for (std::size_t s = 0; s < 19; ++s) total += std::uint64_t{freq[s]} * code_length.length[s];
    return total + 2 * freq[16] + 3 * freq[17] + 7 * freq[18];
  }
};

// The order matters: the trimmed code lengths are run-length coded first, because that fills
// `freq`, from which the third code is built. Expects a fresh Header, since run_lengths appends.
void build_header(const Block& block, Header& header) {
  std::array<std::uint32_t, kLiteralLengthSymbols> literal_length_freq = block.literal_length_freq;
  // Set on a copy so that end of block gets a code even if the block did not count it.
  literal_length_freq[kEndOfBlock] = 1;
  huffman_lengths(literal_length_freq, kMaxBits, header.literal_length.length);
  huffman_lengths(block.distance_freq, kMaxBits, header.distance.length);
  assign_codes(header.literal_length);
  assign_codes(header.distance);
  header.literal_lengths = kLiteralLengthSymbols;
  // The format sends at least 257 literal/length entries and one distance entry, and stores the
  // counts minus those minimums.
  while (header.literal_lengths > 257 && header.literal_length.length[header.literal_lengths - 1] == 0)
    --header.literal_lengths;
  header.distances = kDistanceSymbols;
  while (header.distances > 1 && header.distance.length[header.distances - 1] == 0) --header.distances;
  header.run_lengths(std::span(header.literal_length.length).first(header.literal_lengths));
  header.run_lengths(std::span(header.distance.length).first(header.distances));
  huffman_lengths(header.freq, kMaxCodeLengthBits, header.code_length.length);
  assign_codes(header.code_length);
  header.code_lengths = 19;
  while (header.code_lengths > 4 &&
         header.code_length.length[kCodeLengthOrder[header.code_lengths - 1]] == 0)
    --header.code_lengths;
}

// Bits least significant first into memory made large enough ahead (eight bytes past the last
// whole byte): every put stores the pending word whole and moves on by the bytes it completed,
// without a branch on how many that is. A plain value, so that a loop holding its own copy keeps
// it in registers (stores through a byte pointer would otherwise make the compiler reload it).
struct BitWriter {
  unsigned char* p;
  std::uint64_t pending;  // fewer than 8 bits between puts
  unsigned count;

  // At most 32 bits at a time.
  void put(std::uint32_t value, unsigned n) {
    // `value` must have no bits set above the lowest `n`, or they would mix with the next put.
    pending |= std::uint64_t{value} << count;
    count += n;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &pending, sizeof pending);
    } else {
      for (unsigned i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(pending >> (8 * i));
    }
    // With 5 bits waiting and 14 added, the 19 bits complete two bytes: p moves by 2, 16 bits are
    // shifted out and 3 remain.
    p += count >> 3;
    pending >>= count & ~7u;
    count &= 7;
  }
};

// Writes bits into the scratch buffer, made large enough ahead, and appends the whole bytes to
// the output at the end.
class Sink {
 public:
  Sink(Bits& bits, std::string& out, std::size_t room) : bits_(bits), out_(out) {
    room += sizeof(std::uint64_t);  // the writer's last store
    if (bits.scratch.size() < room) bits.scratch.resize(room);
    // Starts with the bits that the previous block left over.
    writer = {bits.scratch.data(), bits.pending, bits.count};
  }
  // `bits` and `out` are up to date only after this has run, which is why the callers below close
  // the scope of a Sink before using either.
  ~Sink() {
    bits_.pending = writer.pending;
    bits_.count = writer.count;
    out_.append(reinterpret_cast<const char*>(bits_.scratch.data()),
                static_cast<std::size_t>(writer.p - bits_.scratch.data()));
  }

  void put(std::uint32_t value, unsigned count) { writer.put(value, count); }
  // Pads to a byte boundary with zero bits.
  void align() { put(0, (8 - writer.count % 8) % 8); }

  BitWriter writer;

 private:
  Bits& bits_;
  std::string& out_;
};

template <std::size_t L, std::size_t D>
void write_symbols(const Block& block, const Code<L>& literal_length, const Code<D>& distance,
                   Sink& sink) {
  BitWriter w = sink.writer;
  for (std::size_t i = 0; i < block.count; ++i) {
    // A literal byte if the distance is 0, otherwise a match length minus 3.
    const unsigned value = block.value[i];
    const unsigned d = block.distance[i];
    if (d == 0) {
      w.put(literal_length.bits[value], literal_length.length[value]);
      continue;
    }
    const unsigned ls = kLengthSymbol[value];
    const unsigned lcode = 257 + ls;
    // The extra bits go above the code in one put. Length 14 has value 11, so symbol 9 with base
    // 10 and extra 1. The widest cases are 15 + 5 bits here and 15 + 13 for a distance, within the
    // limit of 32.
    w.put(literal_length.bits[lcode] | ((value - kLengthBase[ls]) << literal_length.length[lcode]),
          literal_length.length[lcode] + kLengthExtra[ls]);
    const unsigned dm = d - 1;
    const unsigned ds = distance_symbol(dm);
    w.put(distance.bits[ds] | ((dm - kDistanceBase[ds]) << distance.length[ds]),
          distance.length[ds] + kDistanceExtra[ds]);
  }
  w.put(literal_length.bits[kEndOfBlock], literal_length.length[kEndOfBlock]);
  // Without this the sink would lose everything written through the copy.
  sink.writer = w;
}

// Must agree with write_stored. With 6 bits pending, the first header takes 3 bits, 7 of padding
// and 32 of sizes, 42 in all; later chunks start on a byte boundary and take 8 + 32. Empty data
// still costs one header.
std::uint64_t stored_bits(std::size_t size, unsigned pending) {
  const std::size_t chunks = std::max<std::size_t>(1, (size + kMaxStored - 1) / kMaxStored);
  const std::uint64_t first_header = 3 + (8 - (pending + 3) % 8) % 8 + 32;
  return first_header + (chunks - 1) * (8 + 32) + 8 * std::uint64_t{size};
}

}  // namespace

const std::array<std::uint8_t, 256> kLengthSymbol = make_length_symbols();
const std::array<std::uint8_t, 512> kDistanceSymbolTable = make_distance_symbols();

// Splits the data into chunks of at most 65535 bytes, as the size field has 16 bits. Empty input
// still writes one block.
void write_stored(std::string_view raw, bool final, Bits& bits, std::string& out) {
  do {
    const std::string_view chunk = raw.substr(0, kMaxStored);
    raw.remove_prefix(chunk.size());
    {
      Sink sink(bits, out, 8);
      // The chunk is already removed from `raw`, so an empty `raw` means this is the last one, and
      // only that carries the final bit.
      sink.put(final && raw.empty() ? 1 : 0, 3);
      sink.align();
      const auto size = static_cast<std::uint32_t>(chunk.size());
      // The size, then its complement: 5 is written as 0xFFFA0005.
      sink.put(size | ((~size & 0xFFFF) << 16), 32);
    }
    out += chunk;
  } while (!raw.empty());
}

// Returns whether the block was stored. Without `raw` it never is, even with `stored_only`. The
// block's frequencies must match its symbols exactly, because the buffer room is computed from
// them and the writer does not check bounds.
bool write_block(const Block& block, std::optional<std::string_view> raw, bool stored_only,
                 bool final, Bits& bits, std::string& out) {
  Header header;
  build_header(block, header);
  const std::uint64_t dynamic = 3 + header.bits() +
                                data_bits(block, header.literal_length.length, header.distance.length);
  const std::uint64_t fixed = 3 + data_bits(block, kFixedLiteralLength.length, kFixedDistance.length);
  const std::uint64_t stored = raw ? stored_bits(raw->size(), bits.count) : UINT64_MAX;

  // On a tie stored wins over both others, and fixed over dynamic.
  const bool store = raw && (stored_only || stored <= std::min(fixed, dynamic));
  if (store) {
    write_stored(*raw, final, bits, out);
  } else if (fixed <= dynamic) {
    Sink sink(bits, out, static_cast<std::size_t>(fixed / 8 + 16));
    // The final bit is the lowest, the block type the two above it: 1 for fixed, 2 for dynamic.
    sink.put(final ? 3 : 2, 3);
    write_symbols(block, kFixedLiteralLength, kFixedDistance, sink);
  } else {
    Sink sink(bits, out, static_cast<std::size_t>(dynamic / 8 + 16));
    sink.put((final ? 1 : 0) | (2u << 1), 3);
    sink.put(static_cast<std::uint32_t>(header.literal_lengths - 257), 5);
    sink.put(static_cast<std::uint32_t>(header.distances - 1), 5);
    sink.put(static_cast<std::uint32_t>(header.code_lengths - 4), 4);
    for (std::size_t i = 0; i < header.code_lengths; ++i)
      sink.put(header.code_length.length[kCodeLengthOrder[i]], 3);
    static constexpr std::array<std::uint8_t, 19> kRepeatBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (std::size_t i = 0; i < header.symbols; ++i) {
      const unsigned s = header.symbol[i];
      // The repeat count follows its code directly, at most 7 + 7 bits.
      sink.put(header.code_length.bits[s] | (unsigned{header.extra[i]} << header.code_length.length[s]),
               header.code_length.length[s] + kRepeatBits[s]);
    }
    write_symbols(block, header.literal_length, header.distance, sink);
  }
  // A stored block already ends on a byte boundary, so this pads only after fixed or dynamic ones.
  if (final && bits.count > 0) {
    Sink sink(bits, out, 1);
    sink.align();
  }
  return store;
}

}  // namespace kavrin_zip::deflate_blocks
