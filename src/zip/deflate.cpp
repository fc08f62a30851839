#include "kavrin_zip/deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "block_writer.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_zip/adler32.hpp"

namespace kavrin_zip {
namespace {

using deflate_blocks::kMaxMatch;
using deflate_blocks::kMinMatch;

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kBuffer = 2 * kWindow;  // the window and as much again of input ahead
constexpr std::size_t kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr std::size_t kMaxDistance = kWindow - kMinLookahead;
constexpr std::size_t kTooFar = 4096;  // a match of 3 bytes farther back costs more than it saves
constexpr unsigned kHashBits = 15;
constexpr std::uint16_t kNone = 0;  // no position (position 0 of the buffer is never a candidate)

// Past this many literals in a row the input looks incompressible: the search then skips ahead
// by a step that grows with the run (up to kMaxSkip), so random bytes go straight into stored
// blocks at memory speed. A match ends the run.
constexpr std::size_t kSkipAfter = 128;
constexpr std::size_t kMaxSkip = 64;

// A whole block of such literals that went out stored starts the stored run: from there on the
// input is taken in chunks of almost 32 KiB, each stored at once while it still looks incompressible (see
// `incompressible`), without entering its bytes as literals or weighing Huffman codes for them.
// Inputs that never give a stored block of literals only are encoded as without it.
constexpr std::size_t kStoredChunk = kWindow - 2 * kMinLookahead;  // what fits between two slides
constexpr std::size_t kStoredProbe = 32;  // a chunk is searched and entered at every 32nd position

struct Settings {
  std::uint16_t good_length;  // a previous match this long quarters the search
  std::uint16_t max_lazy;     // a previous match this long is taken without a further search
  std::uint16_t nice_length;  // a match this long ends the search
  std::uint16_t max_chain;    // candidates tried per position
};

// zlib's table; level 0 searches nothing and writes stored blocks.
constexpr std::array<Settings, 10> kLevels = {{{0, 0, 0, 0},
                                               {4, 4, 8, 4},
                                               {4, 5, 16, 8},
                                               {4, 6, 32, 32},
                                               {4, 4, 16, 16},
                                               {8, 16, 32, 32},
                                               {8, 16, 128, 128},
                                               {8, 32, 128, 256},
                                               {32, 128, 258, 1024},
                                               {32, 258, 258, 4096}}};

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// How many bytes from the start of `a` and `b` agree, at most `limit`.
std::size_t common_length(const unsigned char* a, const unsigned char* b, std::size_t limit) {
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    const std::uint64_t diff = load64(a + n) ^ load64(b + n);
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return n + static_cast<std::size_t>(std::countr_zero(diff)) / 8;
      else
        return n + static_cast<std::size_t>(std::countl_zero(diff)) / 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

struct Deflater::State {
  explicit State(int level)
      : settings(kLevels[static_cast<std::size_t>(std::clamp(level, 0, 9))]),
        stored_only(level <= 0),
        window(kBuffer + 8) {}

  Settings settings;
  bool stored_only;
  std::vector<unsigned char> window;  // kBuffer bytes and padding
  std::array<std::uint16_t, std::size_t{1} << kHashBits> head{};  // newest position of each hash
  std::array<std::uint16_t, kWindow> prev{};  // the position before, of the same hash
  std::size_t end = 0;                // bytes held in the window
  std::size_t pos = 0;                // the next position to encode
  std::int64_t block_start = 0;       // where the current block's input begins (may have slid out)
  std::size_t match_length = kMinMatch - 1;
  std::size_t match_start = 0;
  bool match_available = false;  // the byte before `pos` is still to be decided
  std::size_t literal_run = 0;
  bool stored_run = false;  // in the stored run of incompressible input
  bool finished = false;
  deflate_blocks::Block block;
  deflate_blocks::Bits bits;

  // Of the three bytes at `at`, read as one load of four where the order allows (the window's
  // padding keeps the fourth inside).
  std::uint32_t hash(std::size_t at) const {
    const unsigned char* p = window.data() + at;
    std::uint32_t bytes;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&bytes, p, sizeof bytes);
      bytes &= 0xFFFFFFu;
    } else {
      bytes = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    }
    return (bytes * 2654435761u) >> (32 - kHashBits);
  }

  // Enters position `at` into its hash chain and answers the previous head of the chain.
  std::uint16_t insert(std::size_t at) {
    std::uint16_t& slot = head[hash(at)];
    const std::uint16_t before = slot;
    prev[at & (kWindow - 1)] = before;
    slot = static_cast<std::uint16_t>(at);
    return before;
  }

  // The longest match at `pos` among the chain from `candidate`, if longer than `best`; sets
  // match_start. Never reads past the input held.
  std::size_t longest_match(std::size_t candidate, std::size_t best) {
    const std::size_t lookahead = end - pos;
    const std::size_t max_length = std::min(kMaxMatch, lookahead);
    if (best >= max_length) return best;
    const std::size_t nice = std::min<std::size_t>(settings.nice_length, lookahead);
    unsigned chain = settings.max_chain;
    if (best >= settings.good_length) chain >>= 2;
    const std::size_t limit = pos > kMaxDistance ? pos - kMaxDistance : kNone;
    const unsigned char* scan = window.data() + pos;
    do {
      const unsigned char* match = window.data() + candidate;
      if (match[best] != scan[best] || match[best - 1] != scan[best - 1] || match[0] != scan[0] ||
          match[1] != scan[1])
        continue;
      const std::size_t length = common_length(scan, match, max_length);
      if (length > best) {
        match_start = candidate;
        best = length;
        if (length >= nice) break;
      }
    } while ((candidate = prev[candidate & (kWindow - 1)]) > limit && --chain != 0);
    return best;
  }

  // Writes the block; answers true when it held literals only and went out stored.
  bool end_block(bool final, std::string& out) {
    std::optional<std::string_view> raw;
    if (block_start >= 0)
      raw = std::string_view(reinterpret_cast<const char*>(window.data()) + block_start,
                             pos - static_cast<std::size_t>(block_start));
    block.count_literals();
    const bool literals_only = std::all_of(block.distance_freq.begin(), block.distance_freq.end(),
                                           [](std::uint32_t n) { return n == 0; });
    const bool stored = deflate_blocks::write_block(block, raw, stored_only, final, bits, out);
    block.clear();
    block_start = static_cast<std::int64_t>(pos);
    return stored && literals_only;
  }

  // The chunk [at, at + n) looks incompressible: the bytes of every fourth run of 64 in it are
  // spread so evenly that a Huffman code of them would save under 1.3 % (Σ f(f - 1) / m(m - 1),
  // the unbiased estimate of Σp² from m bytes counted, is at most 1/239: a collision entropy
  // -log2 Σp² of at least log2 239, below which the entropy never falls), and no probe finds a
  // match. The probes are the first 32 positions, which meet every alignment of the positions
  // entered before, and every 32nd one.
  bool incompressible(std::size_t at, std::size_t n) {
    std::array<std::array<std::uint32_t, 256>, 4> freq{};
    const unsigned char* bytes = window.data() + at;
    std::uint64_t counted = 0;
    for (std::size_t run = 0; run < n; run += 256) {
      const std::size_t stop = std::min(run + 64, n);
      std::size_t i = run;
      for (; i + 4 <= stop; i += 4) {
        ++freq[0][bytes[i]];
        ++freq[1][bytes[i + 1]];
        ++freq[2][bytes[i + 2]];
        ++freq[3][bytes[i + 3]];
      }
      for (; i < stop; ++i) ++freq[0][bytes[i]];
      counted += stop - run;
    }
    std::uint64_t pairs = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint64_t f = std::uint64_t{freq[0][b]} + freq[1][b] + freq[2][b] + freq[3][b];
      pairs += f * (f - (f > 0));
    }
    if (counted < 2 || pairs * 239 > counted * (counted - 1)) return false;
    const std::size_t saved_pos = pos;
    bool found = false;
    for (std::size_t q = at; q + kMinMatch <= end && q < at + n && !found;
         q += q < at + kStoredProbe ? 1 : kStoredProbe) {
      const std::size_t candidate = head[hash(q)];
      if (candidate == kNone || candidate >= q || q - candidate > kMaxDistance) continue;
      pos = q;
      const std::size_t length = longest_match(candidate, kMinMatch - 1);
      found = length > kMinMatch || (length == kMinMatch && q - match_start <= kTooFar);
    }
    pos = saved_pos;
    return !found;
  }

  // Stores whole chunks while they look incompressible; the first that does not ends the stored
  // run, and encoding goes on from its start as from a block's. Answers false when it waits for
  // more input.
  bool store_ahead(bool finishing, std::string& out) {
    while (stored_run) {
      const std::size_t left = end - pos;
      if (!finishing && left < kStoredChunk + kMinLookahead) return false;
      if (left == 0) return false;
      const std::size_t n = std::min(kStoredChunk, left);
      if (!incompressible(pos, n)) {
        stored_run = false;
        literal_run = 0;
        match_length = kMinMatch - 1;
        match_available = false;
        return true;
      }
      deflate_blocks::write_stored(
          std::string_view(reinterpret_cast<const char*>(window.data()) + pos, n), false, bits, out);
      for (std::size_t q = pos; q < pos + n && q + kMinMatch <= end; q += kStoredProbe) insert(q);
      pos += n;
      block_start = static_cast<std::int64_t>(pos);
    }
    return true;
  }

  // Room the encoder needs ahead of `pos` in the buffer.
  std::size_t room() const { return stored_run ? kStoredChunk + kMinLookahead : kMinLookahead; }

  void literal(std::uint8_t byte, std::string& out) {
    block.literal(byte);
    if (block.full()) end_block(false, out);
  }

  // Encodes positions while each has kMinLookahead bytes ahead (or, when finishing, while any
  // is left) and lies where the window need not slide. Positions are taken in the same order
  // and with the same decisions however the input arrived.
  void compress(bool finishing, std::string& out) {
    const bool search = settings.max_chain != 0;
    for (;;) {
      if (stored_run && !store_ahead(finishing, out)) return;
      if (pos + kMinLookahead > kBuffer) return;
      const std::size_t lookahead = end - pos;
      if (lookahead < kMinLookahead && (!finishing || lookahead == 0)) return;

      std::uint16_t candidate = kNone;
      if (search && lookahead >= kMinMatch) candidate = insert(pos);
      const std::size_t prev_length = match_length;
      const std::size_t prev_match = match_start;
      match_length = kMinMatch - 1;
      if (candidate != kNone && prev_length < settings.max_lazy && pos - candidate <= kMaxDistance) {
        match_length = longest_match(candidate, prev_length);
        if (match_length == kMinMatch && pos - match_start > kTooFar) match_length = kMinMatch - 1;
      }

      if (prev_length >= kMinMatch && match_length <= prev_length) {
        // The match at the byte before wins: take it and enter the positions it covers.
        const std::size_t next = pos - 1 + prev_length;
        const std::size_t last_insert = end - kMinMatch;
        block.match(static_cast<unsigned>(pos - 1 - prev_match), static_cast<unsigned>(prev_length));
        for (std::size_t at = pos + 1; at < next && at <= last_insert; ++at) insert(at);
        pos = next;
        match_available = false;
        match_length = kMinMatch - 1;
        literal_run = 0;
        if (block.full()) end_block(false, out);
      } else if (match_available) {
        literal(window[pos - 1], out);
        ++pos;
        if (++literal_run > kSkipAfter && match_length < kMinMatch) skip(out);
      } else {
        match_available = true;
        ++pos;
      }
    }
  }

  // Writes the bytes from pos - 1 on as literals without searching them.
  void skip(std::string& out) {
    const std::size_t step = std::min({(literal_run - kSkipAfter) / 16 + 1, kMaxSkip, end - pos + 1});
    --pos;
    for (std::size_t left = step; left > 0;) {
      const std::size_t taken = block.literals(window.data() + pos, left);
      pos += taken;
      left -= taken;
      if (block.full() && end_block(false, out)) {
        stored_run = true;  // the block ended at pos, behind every position entered so far
        break;
      }
    }
    literal_run += step;
    match_available = false;
  }

  void slide() {
    std::memmove(window.data(), window.data() + kWindow, end - kWindow);
    end -= kWindow;
    pos -= kWindow;
    match_start = match_start >= kWindow ? match_start - kWindow : kNone;
    block_start -= static_cast<std::int64_t>(kWindow);
    // Positions that slid out become kNone (0); written as a saturating subtraction, which
    // compilers turn into vector code.
    for (std::uint16_t& at : head) at = static_cast<std::uint16_t>(std::max<unsigned>(at, kWindow) - kWindow);
    for (std::uint16_t& at : prev) at = static_cast<std::uint16_t>(std::max<unsigned>(at, kWindow) - kWindow);
  }

  void write(std::string_view piece, std::string& out) {
    if (finished) kavrin_model::fatal("deflate stream written after its end");
    while (!piece.empty()) {
      if (pos + room() > kBuffer) slide();
      const std::size_t n = std::min(piece.size(), kBuffer - end);
      std::memcpy(window.data() + end, piece.data(), n);
      end += n;
      piece.remove_prefix(n);
      compress(false, out);
    }
  }

  void finish(std::string& out) {
    if (finished) kavrin_model::fatal("deflate stream finished twice");
    for (;;) {
      compress(true, out);
      if (pos >= end) break;
      slide();
    }
    if (match_available) block.literal(window[pos - 1]);
    end_block(true, out);
    finished = true;
  }
};

Deflater::Deflater(int level) : state_(std::make_unique<State>(level)) {}
Deflater::~Deflater() = default;
Deflater::Deflater(Deflater&&) noexcept = default;
Deflater& Deflater::operator=(Deflater&&) noexcept = default;

void Deflater::write(std::string_view piece, std::string& out) { state_->write(piece, out); }
void Deflater::finish(std::string& out) { state_->finish(out); }

std::string deflate(std::string_view input, int level) {
  std::string out;
  out.reserve(input.size() + input.size() / 4096 + 64);  // room for stored blocks, untouched otherwise
  Deflater deflater(level);
  deflater.write(input, out);
  deflater.finish(out);
  return out;
}

ZlibDeflater::ZlibDeflater(int level) : deflater_(level), level_(std::clamp(level, 0, 9)) {}

void ZlibDeflater::header(std::string& out) {
  if (started_) return;
  started_ = true;
  // Method 8 with a 32 KiB window, the level class, and a check making it a multiple of 31.
  const unsigned level_class = level_ < 2 ? 0 : level_ < 6 ? 1 : level_ == 6 ? 2 : 3;
  unsigned value = (0x78u << 8) | (level_class << 6);
  value += (31 - value % 31) % 31;
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

void ZlibDeflater::write(std::string_view piece, std::string& out) {
  header(out);
  check_ = adler32(piece, check_);
  deflater_.write(piece, out);
}

void ZlibDeflater::finish(std::string& out) {
  header(out);
  deflater_.finish(out);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((check_ >> shift) & 0xFF);
}

std::string zlib_deflate(std::string_view input, int level) {
  std::string out;
  out.reserve(input.size() + input.size() / 4096 + 64);  // as `deflate` does
  ZlibDeflater deflater(level);
  deflater.write(input, out);
  deflater.finish(out);
  return out;
}

}  // namespace kavrin_zip
