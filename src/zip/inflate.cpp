#include "kavrin_zip/inflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "huffman.hpp"

namespace kavrin_zip {
namespace {

using huffman::Code;

constexpr std::size_t kWindow = 32768;  // the farthest a match reaches back
constexpr std::size_t kPiece = 1u << 17;
// The fast loop runs while a whole length/distance pair can be decoded from one 8-byte load and
// the longest match, copied 8 bytes at a time, fits in the output buffer.
constexpr std::ptrdiff_t kFastInput = 8;
constexpr std::ptrdiff_t kFastOutput = 258 + 8;

constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

struct FixedCodes {
  std::array<Code, huffman::kLiteralLengthEntries> literal_length;
  std::array<Code, huffman::kDistanceEntries> distance;
};

const FixedCodes& fixed_codes() {
  static const FixedCodes codes = [] {
    FixedCodes made;
    std::array<std::uint8_t, 288> lengths;
    std::fill_n(lengths.begin(), 144, std::uint8_t{8});
    std::fill_n(lengths.begin() + 144, 112, std::uint8_t{9});
    std::fill_n(lengths.begin() + 256, 24, std::uint8_t{7});
    std::fill_n(lengths.begin() + 280, 8, std::uint8_t{8});
    std::array<std::uint8_t, 32> distances;
    distances.fill(5);
    if (!huffman::build(huffman::Alphabet::LiteralLength, lengths, made.literal_length) ||
        !huffman::build(huffman::Alphabet::Distance, distances, made.distance))
      kavrin_model::fatal("the fixed Huffman codes do not build");
    return made;
  }();
  return codes;
}

std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, value >>= 8) swapped = (swapped << 8) | (value & 0xff);
    return swapped;
  }
  return value;
}

}  // namespace

std::string_view describe(InflateError error) {
  switch (error) {
    case InflateError::Truncated:
      return "the deflate data ends early";
    case InflateError::BadBlockType:
      return "a deflate block of the reserved type";
    case InflateError::BadStoredLength:
      return "a stored block with a damaged length";
    case InflateError::BadCodeLengths:
      return "an invalid Huffman code in a block header";
    case InflateError::BadSymbol:
      return "an invalid Huffman code in the deflate data";
    case InflateError::DistanceTooFar:
      return "a match before the start of the output";
    case InflateError::OverLimit:
      return "more output than the limit";
  }
  return "unknown inflate error";
}

struct Inflater::State {
  enum class Mode { Header, Stored, Codes, Done, Failed };

  State(std::string_view input, std::uint64_t limit_)
      : in(reinterpret_cast<const std::uint8_t*>(input.data())),
        in_end(in + input.size()),
        window(new std::uint8_t[kWindow + kPiece]),
        out(window.get()),
        limit(limit_) {}

  // Input: bits are taken from the low end of `bits`; `count` of them are valid. Past the end
  // of the input zero bytes are loaded and counted in `overrun`: consuming one of their bits
  // means the stream was truncated.
  const std::uint8_t* in;
  const std::uint8_t* in_end;
  std::uint64_t bits = 0;
  unsigned count = 0;
  unsigned overrun = 0;

  // Output: the buffer keeps the last kWindow bytes handed out before the piece being made.
  std::unique_ptr<std::uint8_t[]> window;
  std::uint8_t* out;
  std::uint8_t* end = nullptr;  // of the piece being made
  std::uint64_t produced = 0;
  std::uint64_t limit;

  Mode mode = Mode::Header;
  InflateError error = InflateError::Truncated;
  bool last_block = false;
  std::uint32_t stored_left = 0;
  std::size_t copy_length = 0;  // a match cut short by the end of the piece
  std::size_t copy_distance = 0;
  const Code* literal_length = nullptr;
  const Code* distance = nullptr;
  std::array<Code, huffman::kLiteralLengthEntries> dynamic_literal_length;
  std::array<Code, huffman::kDistanceEntries> dynamic_distance;

  bool fail(InflateError e) {
    error = e;
    return false;
  }

  // At least 56 valid bits afterwards.
  void refill_carefully() {
    for (; count < 56; count += 8) {
      std::uint64_t byte = 0;
      if (in < in_end) {
        byte = *in++;
      } else {
        ++overrun;
      }
      bits |= byte << count;
    }
  }

  // At least 56 valid bits afterwards; needs 8 bytes of input left. The bits above `count` are
  // then the stream's next bits, which a later load sets to the same values.
  void refill_fast() {
    bits |= load_le64(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  }

  bool truncated() const { return overrun * 8 > count; }

  unsigned take(unsigned n) {
    const auto value = static_cast<unsigned>(bits & ((std::uint64_t{1} << n) - 1));
    bits >>= n;
    count -= n;
    return value;
  }

  Code decode(const Code* table, unsigned root) {
    Code code = table[bits & ((1u << root) - 1)];
    if (code.op >= huffman::kLink) {
      take(root);
      code = table[code.value + (bits & ((1u << (code.op - huffman::kLink)) - 1))];
    }
    take(code.bits);
    return code;
  }

  void end_block() { mode = last_block ? Mode::Done : Mode::Header; }

  bool header() {
    refill_carefully();
    last_block = take(1) != 0;
    const unsigned type = take(2);
    if (truncated()) return fail(InflateError::Truncated);
    switch (type) {
      case 0:
        return begin_stored();
      case 1:
        literal_length = fixed_codes().literal_length.data();
        distance = fixed_codes().distance.data();
        mode = Mode::Codes;
        return true;
      case 2:
        return read_dynamic_codes();
      default:
        return fail(InflateError::BadBlockType);
    }
  }

  bool begin_stored() {
    take(count & 7);
    in -= count / 8 - overrun;  // hand back the whole bytes still in the bit buffer
    bits = 0;
    count = 0;
    overrun = 0;
    if (in_end - in < 4) return fail(InflateError::Truncated);
    const unsigned length = in[0] | (unsigned{in[1]} << 8);
    const unsigned complement = in[2] | (unsigned{in[3]} << 8);
    in += 4;
    if (length != (~complement & 0xffffu)) return fail(InflateError::BadStoredLength);
    if (in_end - in < static_cast<std::ptrdiff_t>(length)) return fail(InflateError::Truncated);
    stored_left = length;
    mode = Mode::Stored;
    return true;
  }

  void stored() {
    const std::size_t n = std::min<std::size_t>(stored_left, end - out);
    std::memcpy(out, in, n);
    out += n;
    in += n;
    stored_left -= static_cast<std::uint32_t>(n);
    if (stored_left == 0) end_block();
  }

  bool read_dynamic_codes() {
    refill_carefully();
    const unsigned literals = take(5) + 257;
    const unsigned distances = take(5) + 1;
    const unsigned code_lengths = take(4) + 4;
    if (truncated()) return fail(InflateError::Truncated);
    if (literals > 286 || distances > 30) return fail(InflateError::BadCodeLengths);

    std::array<std::uint8_t, 19> code_length_lengths{};
    for (unsigned i = 0; i < code_lengths; ++i) {
      refill_carefully();
      code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(take(3));
    }
    if (truncated()) return fail(InflateError::Truncated);
    std::array<Code, huffman::kCodeLengthEntries> code_length_code;
    if (!huffman::build(huffman::Alphabet::CodeLength, code_length_lengths, code_length_code))
      return fail(InflateError::BadCodeLengths);

    // The lengths of both codes form one sequence; a repeat may run from one into the other.
    std::array<std::uint8_t, 286 + 30> lengths{};
    const unsigned total = literals + distances;
    for (unsigned n = 0; n < total;) {
      refill_carefully();
      const unsigned symbol = decode(code_length_code.data(), huffman::kCodeLengthRoot).value;
      unsigned repeat = 1;
      if (symbol == 16) repeat = 3 + take(2);
      if (symbol == 17) repeat = 3 + take(3);
      if (symbol == 18) repeat = 11 + take(7);
      if (truncated()) return fail(InflateError::Truncated);
      if (repeat > total - n || (symbol == 16 && n == 0)) return fail(InflateError::BadCodeLengths);
      std::uint8_t length = 0;  // what 17 and 18 repeat
      if (symbol < 16) length = static_cast<std::uint8_t>(symbol);
      if (symbol == 16) length = lengths[n - 1];
      std::fill_n(lengths.begin() + n, repeat, length);
      n += repeat;
    }
    if (lengths[256] == 0) return fail(InflateError::BadCodeLengths);
    const std::span<const std::uint8_t> all(lengths.data(), total);
    if (!huffman::build(huffman::Alphabet::LiteralLength, all.first(literals),
                        dynamic_literal_length) ||
        !huffman::build(huffman::Alphabet::Distance, all.subspan(literals), dynamic_distance))
      return fail(InflateError::BadCodeLengths);
    literal_length = dynamic_literal_length.data();
    distance = dynamic_distance.data();
    mode = Mode::Codes;
    return true;
  }

  // Copies what fits of the pending match; true when it is done.
  bool copy_pending() {
    const std::size_t n = std::min<std::size_t>(copy_length, end - out);
    const std::uint8_t* from = out - copy_distance;
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
    out += n;
    copy_length -= n;
    return copy_length == 0;
  }

  // A match with room for 8 bytes more than its length after `out`.
  void copy_fast(std::size_t length, std::size_t dist) {
    const std::uint8_t* from = out - dist;
    std::uint8_t* to = out;
    out += length;
    if (dist >= 8) {
      for (; to < out; to += 8, from += 8) std::memcpy(to, from, 8);
    } else if (dist == 1) {
      std::memset(to, *from, length);
    } else {
      for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
  }

  // Decodes symbols of the current block until the buffer is full or the block ends.
  bool codes() {
    if (copy_length != 0 && !copy_pending()) return true;
    for (;;) {
      while (in_end - in >= kFastInput && end - out >= kFastOutput) {
        refill_fast();
        const Code code = decode(literal_length, huffman::kLiteralLengthRoot);
        if (code.op == huffman::kLiteral) {
          *out++ = static_cast<std::uint8_t>(code.value);
          continue;
        }
        if (code.op > huffman::kLiteral) {
          if (code.op == huffman::kEnd) {
            end_block();
            return true;
          }
          return fail(InflateError::BadSymbol);
        }
        const std::size_t length = code.value + take(code.op);
        const Code d = decode(distance, huffman::kDistanceRoot);
        if (d.op >= huffman::kLiteral) return fail(InflateError::BadSymbol);
        const std::size_t dist = d.value + take(d.op);
        if (dist > static_cast<std::size_t>(out - window.get()))
          return fail(InflateError::DistanceTooFar);
        copy_fast(length, dist);
      }
      if (out == end) return true;

      // Near the end of the input or of the buffer: one symbol with every check.
      refill_carefully();
      const Code code = decode(literal_length, huffman::kLiteralLengthRoot);
      if (code.op == huffman::kLiteral) {
        if (truncated()) return fail(InflateError::Truncated);
        *out++ = static_cast<std::uint8_t>(code.value);
        continue;
      }
      if (code.op > huffman::kLiteral) {
        if (truncated()) return fail(InflateError::Truncated);
        if (code.op != huffman::kEnd) return fail(InflateError::BadSymbol);
        end_block();
        return true;
      }
      const std::size_t length = code.value + take(code.op);
      const Code d = decode(distance, huffman::kDistanceRoot);
      const std::size_t dist = d.op < huffman::kLiteral ? d.value + take(d.op) : 0;
      if (truncated()) return fail(InflateError::Truncated);
      if (d.op >= huffman::kLiteral) return fail(InflateError::BadSymbol);
      if (dist > static_cast<std::size_t>(out - window.get()))
        return fail(InflateError::DistanceTooFar);
      copy_length = length;
      copy_distance = dist;
      if (!copy_pending()) return true;
    }
  }

  // Fills the piece from `out` on, until it is full or the stream ends.
  bool fill() {
    while (out < end && mode != Mode::Done) {
      switch (mode) {
        case Mode::Header:
          if (!header()) return false;
          break;
        case Mode::Stored:
          stored();
          break;
        case Mode::Codes:
          if (!codes()) return false;
          break;
        case Mode::Done:
        case Mode::Failed:
          return true;
      }
    }
    return true;
  }

  // Keeps only the window before the next piece.
  void begin_piece() {
    if (out - window.get() > static_cast<std::ptrdiff_t>(kWindow)) {
      std::memmove(window.get(), out - kWindow, kWindow);
      out = window.get() + kWindow;
    }
    end = out + kPiece;
  }
};

Inflater::Inflater(std::string_view input, std::uint64_t limit)
    : state_(std::make_unique<State>(input, limit)) {}
Inflater::~Inflater() = default;
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;

kavrin_model::Result<std::string_view, InflateError> Inflater::next() {
  State& s = *state_;
  using Mode = State::Mode;
  if (s.mode == Mode::Failed) return kavrin_model::fail(s.error);
  if (s.mode == Mode::Done) return std::string_view{};
  s.begin_piece();
  std::uint8_t* const start = s.out;
  if (!s.fill()) {
    s.mode = Mode::Failed;
    return kavrin_model::fail(s.error);
  }
  const auto size = static_cast<std::size_t>(s.out - start);
  if (size > s.limit - s.produced) {
    s.mode = Mode::Failed;
    s.error = InflateError::OverLimit;
    return kavrin_model::fail(s.error);
  }
  s.produced += size;
  return std::string_view(reinterpret_cast<const char*>(start), size);
}

std::uint64_t Inflater::produced() const { return state_->produced; }

kavrin_model::Result<std::string, InflateError> inflate(std::string_view input,
                                                        std::uint64_t limit) {
  Inflater inflater(input, limit);
  std::string out;
  for (;;) {
    KAVRIN_TRY_ASSIGN(piece, inflater.next());
    if (piece.empty()) return out;
    append_output(out, piece, limit);
  }
}

void append_output(std::string& out, std::string_view piece, std::uint64_t expected) {
  const std::size_t need = out.size() + piece.size();
  if (need > out.capacity()) {
    std::uint64_t capacity = std::max<std::uint64_t>(need, 2 * std::uint64_t{out.size()});
    if (expected >= need) capacity = std::min(capacity, expected);
    // A fresh string takes exactly the capacity asked for; reserve() on a full one may double.
    std::string grown;
    grown.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, grown.max_size())));
    grown.append(out);
    out.swap(grown);
  }
  out.append(piece);
}

}  // namespace kavrin_zip
