/*
 * Assembles a font file from loose tables: header, directory, then the padded data. The directory
 * is written before the data, so offsets are worked out ahead from the sizes, and both loops must
 * walk the same order and round up alike. The adjustment in head depends on the whole file and is
 * therefore patched in last.
 */
#include "sfnt.hpp"

#include <algorithm>
#include <bit>

#include "bytes.hpp"

namespace kavrin_pdf_out::font {
namespace {

constexpr std::size_t kHeadAdjustment = 8;  // checkSumAdjustment within head

// The sum of the big-endian 32-bit words, the last one padded with zeros.
std::uint32_t checksum(std::string_view bytes) {
  // Unsigned bytes keep values from 0x80 up from being sign-extended in the shifts.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() & ~std::size_t{3};
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < whole; i += 4) {
    sum += std::uint32_t{p[i]} << 24 | std::uint32_t{p[i + 1]} << 16 | std::uint32_t{p[i + 2]} << 8 | p[i + 3];
  }
  std::uint32_t last = 0;
  for (std::size_t i = whole; i < bytes.size(); ++i) last |= std::uint32_t{p[i]} << (24 - 8 * (i - whole));
  return sum + last;
}

}  // namespace

std::string write_sfnt(std::uint32_t flavor, std::vector<TableBytes> tables) {
  std::sort(tables.begin(), tables.end(),
            [](const TableBytes& a, const TableBytes& b) { return a.tag < b.tag; });
  bool known = true;
  // One missing checksum is enough to have all of them computed.
  for (const TableBytes& table : tables) known = known && table.checksum.has_value();
  const auto count = static_cast<std::uint16_t>(tables.size());
  // For 10 tables power is 8, and the three search fields become 128, 3 and 32.
  const std::uint32_t power = count == 0 ? 1 : std::bit_floor(static_cast<std::uint32_t>(count));
  std::string out;
  put32(out, flavor);
  put16(out, count);
  put16(out, power * 16);
  put16(out, static_cast<std::uint32_t>(std::bit_width(power) - 1));
  put16(out, count * 16u - power * 16);
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_at = 0;
  bool has_head = false;
  for (const auto& [name, bytes, given] : tables) {
    std::string zeroed;  // head is summed with its adjustment at 0
    std::string_view summed = bytes;
    if (!known && name == tag("head") && bytes.size() >= kHeadAdjustment + 4) {
      zeroed = std::string(bytes);
      set32(zeroed, kHeadAdjustment, 0);
      summed = zeroed;
      head_at = offset;
      has_head = true;
    }
    put32(out, name);
    put32(out, known ? *given : checksum(summed));
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    // The record keeps the true size while the offset moves by the padded one: 54 bytes advance it
    // by 56.
    offset += (bytes.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [name, bytes, given] : tables) {
    out.append(bytes);
    out.append((4 - bytes.size() % 4) % 4, '\0');
  }
  if (has_head) {
    // The copied table still holds its old adjustment, which must not enter the sum.
    set32(out, head_at + kHeadAdjustment, 0);
    set32(out, head_at + kHeadAdjustment, 0xB1B0AFBAu - checksum(out));
  }
  return out;
}

}  // namespace kavrin_pdf_out::font
