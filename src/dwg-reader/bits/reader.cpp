/*
 * Reads bit-packed values from a byte string, highest bit of each byte first, within a range given
 * in bits. The larger readers are built from smaller ones, so the order of their calls is the
 * order in the stream. Running past the end throws nothing: it sets overrun_, moves to the end and
 * yields zero, so callers have to check the state before they use what they read. string_stream
 * finds a second range by working backwards from the end of the first.
 */
#include "reader.hpp"

#include <bit>
#include <cstring>

namespace kavrin_dwg::bits {

// Turns a reference relative to own into an absolute handle. With own 0x20, code 0xC and value 5
// give 0x1B. The result is false when the sum or difference leaves 64 bits, as for code 8 with own
// 0; out is then not to be used.
bool absolute(HandleRef ref, std::uint64_t own, std::uint64_t& out) {
  switch (ref.code) {
    case 6: return !__builtin_add_overflow(own, 1, &out);
    case 8: return !__builtin_sub_overflow(own, 1, &out);
    case 0xA: return !__builtin_add_overflow(own, ref.value, &out);
    case 0xC: return !__builtin_sub_overflow(own, ref.value, &out);
    default: out = ref.value; return true;
  }
}

// The end is cut to the bits that exist, so later checks against it also protect the byte access.
// An equal begin and end make an empty reader without an overrun.
Reader::Reader(std::string_view bytes, std::uint64_t begin, std::uint64_t end)
    : bytes_(bytes), position_(begin), end_(std::min<std::uint64_t>(end, bytes.size() * 8ull)) {
  if (begin > end_) overrun_ = true;
}

void Reader::seek(std::uint64_t bit) {
  if (bit > end_) {
    overrun_ = true;
    position_ = end_;
    return;
  }
  position_ = bit;
}

void Reader::skip(std::uint64_t count) {
  // Comparing with what is left, rather than adding to the position first, cannot wrap around on a
  // huge count.
  if (count > left()) {
    overrun_ = true;
    position_ = end_;
    return;
  }
  position_ += count;
}

// Dividing avoids the overflow that count * bits_each could have. With 100 bits left and 16 each,
// 6 fit and 7 do not.
bool Reader::fits(std::uint64_t count, std::uint64_t bits_each) const {
  return bits_each == 0 || count <= left() / bits_each;
}

std::uint64_t Reader::bits_slowly(unsigned count) {
  // Checked for the whole count beforehand, so a value is never made from part of its bits.
  if (count > left()) {
    overrun_ = true;
    position_ = end_;
    return 0;
  }
  std::uint64_t value = 0;
  // Whole bytes where the position is aligned, single bits elsewhere.
  while (count > 0) {
    const std::uint64_t at = position_ >> 3;
    const unsigned shift = static_cast<unsigned>(position_ & 7);
    // Takes no more than the current byte still holds. Five bits from position 6 are the low 2
    // bits of one byte, then the top 3 of the next.
    const unsigned take = std::min(count, 8 - shift);
    const auto c = static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
    const unsigned part = (c >> (8 - shift - take)) & ((1u << take) - 1);
    value = (value << take) | part;
    position_ += take;
    count -= take;
  }
  return value;
}

// Counts leading ones, three at most: 0 gives 0, 10 gives 1, 110 gives 3 and 111 gives 7.
std::uint8_t Reader::B3() {
  std::uint8_t value = 0;
  for (int i = 0; i < 3; ++i) {
    if (!B()) break;
    value = static_cast<std::uint8_t>(value << 1 | 1);
  }
  return value;
}







// Three bits give the number of bytes, 0 to 7, and the lowest byte comes first: 0x34, 0x12 is
// 0x1234.
std::uint64_t Reader::BLL() {
  const unsigned count = static_cast<unsigned>(bits(3));
  std::uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(RC()) << (8 * i);
  return value;
}


// Form 0 keeps the default and form 3 reads a whole number. Otherwise bytes of the default are
// replaced, counted from the lowest: form 1 replaces bytes 0 to 3, form 2 also 4 and 5.
double Reader::DD(double default_value) {
  const std::uint8_t form = BB();
  if (form == 0) return default_value;
  if (form == 3) return RD();
  auto raw = std::bit_cast<std::uint64_t>(default_value);
  const auto patch = [&](int first, int count) {
    for (int i = first; i < first + count; ++i) {
      raw &= ~(std::uint64_t{0xFF} << (8 * i));
      raw |= static_cast<std::uint64_t>(RC()) << (8 * i);
    }
  };
  // Bytes 4 and 5 precede the low four in the stream, so this patch has to come first.
  if (form == 2) patch(4, 2);
  patch(0, 4);
  return std::bit_cast<double>(raw);
}

Point2 Reader::RD2() {
  const double x = RD();
  return {x, RD()};
}

Point2 Reader::BD2() {
  const double x = BD();
  return {x, BD()};
}

Point3 Reader::BD3() {
  const double x = BD();
  const double y = BD();
  return {x, y, BD()};
}

Point3 Reader::DD3(Point3 d) {
  const double x = DD(d.x);
  const double y = DD(d.y);
  return {x, y, DD(d.z)};
}

// Seven bits a byte, lowest group first; the high bit says that more follow. 0x82, 0x24 is 2 + 36
// * 128 = 4610. A tenth byte that still asks for more is a failure.
std::uint64_t Reader::MC() {
  std::uint64_t value = 0;
  for (unsigned shift = 0; shift < 64; shift += 7) {
    const std::uint8_t c = RC();
    value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
    if (!(c & 0x80) || !ok()) return value;
  }
  fail();
  return 0;
}

// The last byte gives up bit 0x40 for the sign and keeps six bits of value: 0x85, 0x41 is -(5 +
// 128) = -133. Nine bytes at most.
std::int64_t Reader::MC_signed() {
  std::uint64_t value = 0;
  for (unsigned shift = 0; shift < 63; shift += 7) {
    const std::uint8_t c = RC();
    if (!(c & 0x80) || !ok()) {
      value |= static_cast<std::uint64_t>(c & 0x3F) << shift;
      const auto magnitude = static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFF);
      return c & 0x40 ? -magnitude : magnitude;
    }
    value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
  }
  fail();
  return 0;
}

// The same scheme with 15 bits a word and at most four words: 0x8001, 0x0002 is 1 + 2 * 32768 =
// 65537.
std::uint64_t Reader::MS() {
  std::uint64_t value = 0;
  for (unsigned shift = 0; shift < 60; shift += 15) {
    const std::uint16_t w = RS();
    value |= static_cast<std::uint64_t>(w & 0x7FFF) << shift;
    if (!(w & 0x8000) || !ok()) return value;
  }
  fail();
  return 0;
}

HandleRef Reader::H() {
  HandleRef ref;
  ref.code = static_cast<std::uint8_t>(bits(4));
  const unsigned count = static_cast<unsigned>(bits(4));
  // More than eight bytes would not fit the 64-bit value, which is read highest byte first.
  if (count > 8) {
    fail();
    return ref;
  }
  for (unsigned i = 0; i < count; ++i) ref.value = ref.value << 8 | RC();
  return ref;
}

std::string Reader::TV() {
  const std::uint16_t count = BS();
  std::string text;
  // Tested before the resize, so a false length cannot cause a large allocation; it also covers
  // the memcpy below.
  if (!fits(count, 8)) {
    fail();
    return text;
  }
  text.resize(count);
  if ((position_ & 7) == 0) {
    std::memcpy(text.data(), bytes_.data() + (position_ >> 3), count);
    position_ += 8ull * count;
  } else {
    for (char& c : text) c = static_cast<char>(RC());
  }
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The length counts 16-bit units, and the bytes are returned in stream order without conversion.
// One closing zero unit is dropped.
std::string Reader::TU() {
  const std::uint16_t count = BS();
  std::string units;
  if (!fits(count, 16)) {
    fail();
    return units;
  }
  units.resize(2ull * count);
  for (char& c : units) c = static_cast<char>(RC());
  if (units.size() >= 2 && units[units.size() - 1] == '\0' && units[units.size() - 2] == '\0')
    units.resize(units.size() - 2);
  return units;
}

// Form 0 is a single byte, form 1 a byte above 0x1F0, so that 5 gives 0x1F5, and the others a full
// 16 bits.
std::uint16_t Reader::OT() {
  switch (BB()) {
    case 0: return RC();
    case 1: return static_cast<std::uint16_t>(0x1F0 + RC());
    default: return RS();
  }
}

// The last bit tells whether there is a string range, and its size stands just before that bit. A
// clear bit gives an empty reader, while a size that does not fit gives a failed one, so callers
// can tell the two apart.
Reader string_stream(std::string_view bytes, std::uint64_t begin, std::uint64_t end) {
  if (end <= begin) return Reader(bytes, end, end);
  Reader flag(bytes, end - 1, end);
  if (!flag.B()) return Reader(bytes, end, end);
  Reader overrun(bytes, end, end);
  overrun.fail();
  std::uint64_t at = end - 1;
  if (at - begin < 16) return overrun;
  at -= 16;
  Reader size_in(bytes, at, end);
  std::uint64_t size = size_in.RS();
  if (size & 0x8000) {
    if (at - begin < 16) return overrun;
    at -= 16;
    Reader high_in(bytes, at, end);
    // The top bit of the first word announces a second one in front of it: 0x8010 with 0x0001 is
    // 16 + 32768 = 32784 bits.
    size = (size & 0x7FFF) | (std::uint64_t{high_in.RS()} << 15);
  }
  if (size > at - begin) return overrun;
  return Reader(bytes, at - size, at);
}

// A set bit alone stands for (0, 0, 1); only a clear one is followed by three numbers.
Point3 Reader::BE() {
  if (B()) return {0, 0, 1};
  return BD3();
}

double Reader::BT() {
  if (B()) return 0;
  return BD();
}

}  // namespace kavrin_dwg::bits
