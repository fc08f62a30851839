/*
 * Expands the 2007 variant of the compressed stream, in which literal runs are stored with their
 * bytes reordered. Expander::run alternates literal runs with chains of back copies; the low three
 * bits of a copy's last operand byte say how many literals follow it. There is no end opcode: the
 * stream ends with its input, and the result counts only if exactly the declared size was
 * produced. literal_source exposes the same byte order as an index mapping, so it has to change
 * together with Expander::literals.
 */
#include "kavrin_io_dwg/format/expand_2007.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace kavrin_io_dwg::format {
namespace {

// The order of the last `length % 32` bytes of a literal run: each row lists the source offsets
// of the output bytes. Whole blocks of 32 bytes are stored as four groups of 8, last group first.
using Row = std::array<std::uint8_t, 31>;

constexpr Row row(std::initializer_list<std::uint8_t> order) {
  Row r{};
  std::size_t i = 0;
  for (const std::uint8_t o : order) r[i++] = o;
  return r;
}

// K_RUN16 puts its upper eight first: K_RUN16(0) is 8 to 15, then 0 to 7.
#define K_RUN4(a) a, a + 1, a + 2, a + 3
#define K_RUN8(a) K_RUN4(a), K_RUN4(a + 4)
#define K_RUN16(a) K_RUN8(a + 8), K_RUN8(a)
// Row n names each index below n exactly once, so a run of n bytes never reads past its own n. Row
// 3 turns the stored "cba" into "abc".
constexpr std::array<Row, 32> kOrder = {
    row({}),
    row({0}),
    row({1, 0}),
    row({2, 1, 0}),
    row({K_RUN4(0)}),
    row({4, K_RUN4(0)}),
    row({5, K_RUN4(1), 0}),
    row({6, 5, K_RUN4(1), 0}),
    row({K_RUN8(0)}),
    row({8, K_RUN8(0)}),
    row({9, K_RUN8(1), 0}),
    row({10, 9, K_RUN8(1), 0}),
    row({K_RUN4(8), K_RUN8(0)}),
    row({12, K_RUN4(8), K_RUN8(0)}),
    row({13, K_RUN4(9), K_RUN8(1), 0}),
    row({14, 13, K_RUN4(9), K_RUN8(1), 0}),
    row({K_RUN16(0)}),
    row({K_RUN8(9), 8, K_RUN8(0)}),
    row({17, K_RUN16(1), 0}),
    row({18, 17, 16, K_RUN16(0)}),
    row({K_RUN4(16), K_RUN16(0)}),
    row({20, K_RUN4(16), K_RUN16(0)}),
    row({21, 20, K_RUN4(16), K_RUN16(0)}),
    row({22, 21, 20, K_RUN4(16), K_RUN16(0)}),
    row({K_RUN8(16), K_RUN16(0)}),
    row({K_RUN8(17), 16, K_RUN16(0)}),
    row({25, K_RUN8(17), 16, K_RUN16(0)}),
    row({26, 25, K_RUN8(17), 16, K_RUN16(0)}),
    row({K_RUN4(24), K_RUN8(16), K_RUN16(0)}),
    row({28, K_RUN4(24), K_RUN8(16), K_RUN16(0)}),
    row({29, 28, K_RUN4(24), K_RUN8(16), K_RUN16(0)}),
    row({30, K_RUN4(26), K_RUN8(18), K_RUN8(10), K_RUN8(2), 1, 0}),
};
#undef K_RUN16
#undef K_RUN8
#undef K_RUN4

class Expander {
 public:
  Expander(std::string_view in, std::size_t size)
      : in_(reinterpret_cast<const std::uint8_t*>(in.data())), end_(in_ + in.size()), size_(size) {
    out_.reserve(size);
  }

  // A nonzero `length` at the top of the loop is a short literal count already known; zero means
  // that `opcode` itself encodes the run.
  std::optional<std::string> run() {
    std::size_t length = 0;
    unsigned opcode = 0;
    if (!byte(opcode)) return std::nullopt;
    // Only the first opcode can open the stream this way: 20 00 00 02 starts with two literals, a
    // count too small for literal_length, whose least is 8.
    if ((opcode & 0xF0) == 0x20) {
      unsigned count = 0;
      if (!skip(2) || !byte(count)) return std::nullopt;
      length = count & 7;
    }
    while (in_ < end_) {
      if (length == 0 && !literal_length(opcode, length)) return std::nullopt;
      if (!literals(length)) return std::nullopt;
      if (in_ >= end_) break;
      if (!byte(opcode)) return std::nullopt;
      std::size_t offset = 0;
      if (!instruction(opcode, offset, length)) return std::nullopt;
      for (;;) {
        if (!copy(offset, length)) return std::nullopt;
        // Taken from the last operand byte, which instruction() has left in `opcode`.
        length = opcode & 7;
        if (length != 0 || in_ >= end_) break;
        if (!byte(opcode)) return std::nullopt;
        // After a copy without literals, a zero high nibble starts a literal run; `length` is
        // still 0, so literal_length decodes this opcode.
        if ((opcode >> 4) == 0) break;
        // Case 0 of instruction() is written with high nibble 15 here, because 0 means literals at
        // this point: 0xF3 becomes 0x03. Straight after literals, 0x03 is that copy directly.
        if ((opcode >> 4) == 15) opcode &= 15;
        if (!instruction(opcode, offset, length)) return std::nullopt;
      }
    }
    if (out_.size() != size_) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool byte(unsigned& value) {
    if (in_ >= end_) return false;
    value = *in_++;
    return true;
  }
  bool skip(std::size_t n) {
    if (static_cast<std::size_t>(end_ - in_) < n) return false;
    in_ += n;
    return true;
  }

  // 0x0F gives 0x17, which calls for a further byte; 0xFF there calls for 16-bit words, up to the
  // first that is not 0xFFFF. A run of 278 is 0F FF 00 00: 23 + 255 + 0.
  bool literal_length(unsigned opcode, std::size_t& length) {
    length = opcode + 8;
    if (length != 0x17) return true;
    unsigned more = 0;
    if (!byte(more)) return false;
    length += more;
    if (more != 0xFF) return true;
    do {
      unsigned low = 0, high = 0;
      if (!byte(low) || !byte(high)) return false;
      more = low | high << 8;
      length += more;
      // Stops a chain of 0xFFFF words as soon as the total passes the output size.
      if (length > size_) return false;
    } while (more == 0xFFFF);
    return true;
  }

  // Reads the operands of a back copy; `opcode` becomes the byte whose low bits count the
  // literals after it.
  bool instruction(unsigned& opcode, std::size_t& offset, std::size_t& length) {
    // Each case must use the old opcode for the length before overwriting it. 30 02 copies 3 bytes
    // from offset 1 and leaves 2 as the literal count.
    unsigned a = 0, b = 0;
    switch (opcode >> 4) {
      case 0:
        if (!byte(a) || !byte(b)) return false;
        length = (opcode & 0x0F) + 0x13 + ((b >> 3) & 0x10);
        offset = ((b & 0x78) << 5) + 1 + a;
        opcode = b;
        return true;
      case 1:
        if (!byte(a) || !byte(b)) return false;
        length = (opcode & 0x0F) + 3;
        offset = ((b & 0xF8) << 5) + 1 + a;
        opcode = b;
        return true;
      case 2:
        if (!byte(a) || !byte(b)) return false;
        // The one form whose offset can come out as 0, which copy() rejects.
        offset = a | b << 8;
        length = opcode & 7;
        if ((opcode & 8) == 0) {
          if (!byte(opcode)) return false;
          length += opcode & 0xF8;
        } else {
          unsigned c = 0;
          if (!byte(c) || !byte(opcode)) return false;
          offset += 1;
          // Above the base of 0x100, `c` fills bits 3 to 10 of the length and the last byte bits
          // 11 to 15.
          length += (c << 3) + ((opcode & 0xF8) << 8) + 0x100;
        }
        return true;
      default:
        if (!byte(a)) return false;
        length = opcode >> 4;
        offset = (opcode & 0x0F) + ((a & 0xF8) << 1) + 1;
        opcode = a;
        return true;
    }
  }

  // Offset 1 is the last byte written. The output never exceeds size_, so the subtraction cannot
  // wrap.
  bool copy(std::size_t offset, std::size_t length) {
    if (offset == 0 || offset > out_.size() || length > size_ - out_.size()) return false;
    const std::size_t at = out_.size();
    out_.resize(at + length);
    char* out = out_.data();
    // memcpy must not be given overlapping ranges; a shorter offset needs the forward loop, as
    // when offset 1 and length 3 turn "ab" into "abbbb".
    if (offset >= length) {
      std::memcpy(out + at, out + at - offset, length);
    } else {
      for (std::size_t i = 0; i < length; ++i) out[at + i] = out[at - offset + i];  // repeats
    }
    return true;
  }

  bool literals(std::size_t length) {
    if (static_cast<std::size_t>(end_ - in_) < length || length > size_ - out_.size())
      return false;
    const std::size_t at = out_.size();
    out_.resize(at + length);
    char* out = out_.data() + at;
    for (; length >= 32; length -= 32, in_ += 32, out += 32)
      for (std::size_t group = 0; group < 4; ++group)
        std::memcpy(out + 8 * group, in_ + 8 * (3 - group), 8);
    // The loop above leaves fewer than 32 bytes, which keeps the index inside the table.
    const Row& order = kOrder[length];
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(in_[order[i]]);
    in_ += length;
    return true;
  }

  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::size_t size_;
  std::string out_;
};

}  // namespace

std::optional<std::string> expand_2007(std::string_view compressed, std::size_t size) {
  return Expander(compressed, size).run();
}

// Tells where in a stored run of `length` bytes output byte `i` lies; `i` must be below `length`.
// In a run of 40, byte 0 comes from 24 and byte 33 from 33.
std::size_t literal_source(std::size_t length, std::size_t i) {
  const std::size_t whole = length / 32 * 32;
  if (i < whole) return i / 32 * 32 + 8 * (3 - i % 32 / 8) + i % 8;
  return whole + kOrder[length % 32][i - whole];
}

}  // namespace kavrin_io_dwg::format
