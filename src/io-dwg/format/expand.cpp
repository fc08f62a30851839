#include "kavrin_io_dwg/format/expand.hpp"

#include "kavrin_io_dwg/integrity/cursor.hpp"

using kavrin_io_dwg::integrity::Cursor;

namespace kavrin_io_dwg::format {
namespace {

constexpr std::uint8_t kEnd = 0x11;

class Expander {
 public:
  Expander(std::string_view compressed, std::uint32_t size) : in_(compressed), size_(size) {}

  std::optional<std::string> run() {
    std::optional<std::uint8_t> opcode = literal_run();
    while (opcode) {
      if (*opcode == kEnd) {
        if (out_.size() != size_) return std::nullopt;
        return std::move(out_);
      }
      const auto literals_after = copy(*opcode);
      if (!literals_after) return std::nullopt;
      if (*literals_after == 0) {
        opcode = literal_run();
      } else {
        if (!literals(*literals_after)) return std::nullopt;
        opcode = in_.u8();
      }
    }
    return std::nullopt;
  }

 private:
  // A leading 0x01 to 0x0F gives that many plus 3 literals, 0x00 a long count plus 18; the
  // literals are copied and the opcode after them returned. A byte above 0x0F is the opcode.
  std::optional<std::uint8_t> literal_run() {
    const auto first = in_.u8();
    if (!first || *first > 0x0F) return first;
    const auto count = *first == 0 ? long_count(18) : std::optional<std::uint64_t>(*first + 3u);
    if (!count || !literals(*count)) return std::nullopt;
    return in_.u8();
  }

  // Each 0x00 byte adds 255; the first other byte b ends the count at the total plus b plus
  // `base`. A count above the output size fails at once.
  std::optional<std::uint64_t> long_count(std::uint64_t base) {
    std::uint64_t total = base;
    for (;;) {
      const auto byte = in_.u8();
      if (!byte) return std::nullopt;
      if (*byte != 0) return total + *byte;
      total += 255;
      if (total > size_) return std::nullopt;
    }
  }

  bool literals(std::uint64_t count) {
    if (count > size_ - out_.size()) return false;
    const auto bytes = in_.take(count);
    if (!bytes) return false;
    out_.append(*bytes);
    return true;
  }

  // Performs the copy of `opcode` with its operands; returns the count of literals that follow
  // (0 to 3), or nothing when the opcode or the copy is invalid.
  std::optional<unsigned> copy(std::uint8_t opcode) {
    std::optional<std::uint64_t> length;
    std::uint64_t offset = 0;
    unsigned literal_bits = 0;
    if (opcode >= 0x40) {
      const auto b1 = in_.u8();
      if (!b1) return std::nullopt;
      length = (opcode >> 4) - 1u;
      offset = ((opcode >> 2) & 3u) | (std::uint64_t{*b1} << 2);
      literal_bits = opcode & 3u;
    } else if (opcode >= 0x10) {
      if (opcode >= 0x21) length = opcode - 30u;
      else if (opcode == 0x20) length = long_count(33);
      else if ((opcode & 7) != 0) length = (opcode & 7u) + 2;
      else length = long_count(9);
      const auto b1 = in_.u8();
      const auto b2 = in_.u8();
      if (!length || !b1 || !b2) return std::nullopt;
      offset = (std::uint64_t{*b2} << 6) | (*b1 >> 2);
      if (opcode < 0x20) offset = (offset | (std::uint64_t{opcode & 8u} << 11)) + 0x3FFF;
      literal_bits = *b1 & 3u;
    } else {
      return std::nullopt;
    }
    if (offset >= out_.size() || *length > size_ - out_.size()) return std::nullopt;
    // Byte by byte: an overlapping copy repeats what it has just written.
    const std::size_t from = out_.size() - static_cast<std::size_t>(offset) - 1;
    const std::size_t to = out_.size();
    out_.resize(to + static_cast<std::size_t>(*length));
    for (std::size_t i = 0; i < *length; ++i) out_[to + i] = out_[from + i];
    return literal_bits;
  }

  Cursor in_;
  std::uint32_t size_;
  std::string out_;
};

}  // namespace

std::optional<std::string> expand(std::string_view compressed, std::uint32_t size) {
  return Expander(compressed, size).run();
}

}  // namespace kavrin_io_dwg::format
