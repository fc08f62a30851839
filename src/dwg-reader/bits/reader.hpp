#pragma once
// Reading the bit streams of DWG objects: values of any bit length, most significant bit first,
// multi-byte values little-endian, between a start and an end bit. A read past the end gives
// zeros and marks the reader as overrun; the caller checks `ok()` once after a run of reads.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kavrin_dwg::bits {

struct Point2 {
  double x = 0;
  double y = 0;
};

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// A handle reference as stored: a code in 4 bits and the value's bytes, high byte first.
struct HandleRef {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
};

// The handle a reference names, from the handle of the object that holds it: codes 2 to 5 are
// absolute, 6 and 8 the next and previous handle, 0xA and 0xC that handle plus and minus the
// value; code 0 (and any other) names the value itself. None when the sum wraps.
bool absolute(HandleRef ref, std::uint64_t own, std::uint64_t& out);

class Reader {
 public:
  Reader() = default;
  // The bits [begin, end) of `bytes`; `end` is cut to the bytes' end.
  Reader(std::string_view bytes, std::uint64_t begin, std::uint64_t end);

  std::uint64_t position() const { return position_; }
  std::uint64_t end() const { return end_; }
  std::uint64_t left() const { return position_ < end_ ? end_ - position_ : 0; }
  bool ok() const { return !overrun_; }
  // Moves to `bit` (overrun when it lies past the end).
  void seek(std::uint64_t bit);
  // Skips `count` bits.
  void skip(std::uint64_t count);
  // Whether `count` items of at least `bits_each` bits each can still follow: the check made
  // before any count from the file allocates anything.
  bool fits(std::uint64_t count, std::uint64_t bits_each) const;
  // Marks the reader as overrun: the data cannot be what it claims.
  void fail() { overrun_ = true; }

  bool B();
  std::uint8_t BB();
  std::uint8_t B3();  // 3B: one to three bits, ones until a zero
  std::uint16_t BS();
  std::uint32_t BL();
  std::uint64_t BLL();
  double BD();
  double DD(double default_value);
  std::uint8_t RC();
  std::uint16_t RS();
  std::uint32_t RL();
  double RD();
  Point2 RD2();
  Point2 BD2();
  Point3 BD3();
  Point3 DD3(Point3 default_value);
  std::uint64_t MC();         // unsigned modular char
  std::int64_t MC_signed();   // modular char with the sign in bit 6 of its last byte
  std::uint64_t MS();         // modular short
  HandleRef H();
  // T and TV: a BS count of bytes; one final NUL, as written by most producers, is dropped.
  std::string TV();
  // TU (2007 on): a BS count of UTF-16 units, as little-endian bytes; one final NUL is dropped.
  std::string TU();
  // OT (2010 on): an object type in two bits and then one or two bytes.
  std::uint16_t OT();
  std::uint16_t CMC() { return BS(); }
  Point3 BE();   // (0, 0, 1) by one bit, else 3BD
  double BT();   // 0 by one bit, else BD

 private:
  std::uint64_t bits(unsigned count);          // at most 64
  std::uint64_t bits_slowly(unsigned count);  // near the end of the bytes, or past it

  std::string_view bytes_;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;
  bool overrun_ = false;
};

// The reads that every object makes many of stand here, to be inlined.

inline std::uint64_t Reader::bits(unsigned count) {
  const auto byte = static_cast<std::size_t>(position_ >> 3);
  const unsigned offset = static_cast<unsigned>(position_ & 7);
  // Eight bytes at once where they lie in the data and hold the value whole.
  if (count != 0 && count <= left() && count + offset <= 64 && bytes_.size() - byte >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_.data() + byte, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    position_ += count;
    return (word << offset) >> (64 - count);
  }
  return bits_slowly(count);
}

inline bool Reader::B() { return bits(1) != 0; }
inline std::uint8_t Reader::BB() { return static_cast<std::uint8_t>(bits(2)); }
inline std::uint8_t Reader::RC() { return static_cast<std::uint8_t>(bits(8)); }

// The bytes of RS, RL and RD stand low first: read whole, then swapped.
inline std::uint16_t Reader::RS() { return __builtin_bswap16(static_cast<std::uint16_t>(bits(16))); }
inline std::uint32_t Reader::RL() { return __builtin_bswap32(static_cast<std::uint32_t>(bits(32))); }

inline double Reader::RD() {
  const std::uint64_t low = RL();
  return std::bit_cast<double>(low | static_cast<std::uint64_t>(RL()) << 32);
}

inline std::uint16_t Reader::BS() {
  switch (BB()) {
    case 0: return RS();
    case 1: return RC();
    case 2: return 0;
    default: return 256;
  }
}

inline std::uint32_t Reader::BL() {
  switch (BB()) {
    case 0: return RL();
    case 1: return RC();
    case 2: return 0;
    default: fail(); return 0;  // not a form of the format
  }
}

inline double Reader::BD() {
  switch (BB()) {
    case 0: return RD();
    case 1: return 1.0;
    case 2: return 0.0;
    default: fail(); return 0;
  }
}

// The string stream of an object's data [begin, end) from 2007 on: the data's last bit says
// whether strings are present; the 16 bits before it hold their size in bits (with 15 more
// bits before those when its top bit is set), and the strings stand just before the size. An
// empty reader when no strings are present; an overrun one when the size points before `begin`.
Reader string_stream(std::string_view bytes, std::uint64_t begin, std::uint64_t end);

}  // namespace kavrin_dwg::bits
