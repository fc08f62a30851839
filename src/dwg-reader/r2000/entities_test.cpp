#include "entities.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "bit_string.hpp"

namespace kavrin_dwg::r2000 {
namespace {

using testing::from_bits;

// The entity of `type` whose data after the common part is `bits`, in a 2000 file.
Read<Decoded> decode(std::uint16_t type, const std::string& bytes, std::string_view dxf_name = "") {
  Object o;
  o.type = type;
  o.entity = true;
  o.dxf_name = dxf_name;
  o.data = bits::Reader(bytes, 0, bytes.size() * 8);
  o.handles = bits::Reader(bytes, bytes.size() * 8, bytes.size() * 8);
  static const File file;
  return decode_entity(o, file);
}

TEST(Entities, CountsFromTheFileAreCheckedBeforeAnythingIsAllocated) {
  // A lightweight polyline (fixed type and class) and a spline of 2^31 items, in 100 bytes.
  const std::string huge_polyline =
      from_bits("10 00 00000000 00000000 00000000 10000000") + std::string(100, '\0');
  const std::string huge_spline =
      from_bits("01 00000001 01 00000011 1 0 0 10 10 00 00000000 00000000 00000000 10000000 01 00000100 0") +
      std::string(100, '\0');
  const struct {
    const char* what;
    std::uint16_t type;
    const std::string& bytes;
    std::string_view dxf_name;
  } cases[] = {{"lightweight polyline", 77, huge_polyline, ""},
               {"lightweight polyline of R14", 501, huge_polyline, "LWPOLYLINE"},
               {"spline knots", 36, huge_spline, ""}};
  for (const auto& c : cases) {
    const auto decoded = decode(c.type, c.bytes, c.dxf_name);
    ASSERT_FALSE(decoded.ok()) << c.what;
    EXPECT_EQ(decoded.error().kind, FailureKind::Truncated) << c.what;
  }
}

TEST(Entities, ALineOf2000TakesItsEndFromItsStart) {
  // z zero; x 2.5 (raw), end x by default; y 1.0, end y with its low bytes patched; then
  // thickness 0 and the normal up, each by one bit.
  const std::string bytes = from_bits(
      "1"
      " 00000000 00000000 00000000 00000000 00000000 00000000 00000100 01000000"  // RD 2.5
      " 00"                                                                      // DD = 2.5
      " 00000000 00000000 00000000 00000000 00000000 00000000 11110000 00111111"  // RD 1.0
      " 01 00000001 00000000 00000000 00000000"  // DD: 1.0 with its low byte 1
      " 1 1");
  const auto decoded = decode(19, bytes);
  ASSERT_TRUE(decoded.ok());
  const auto& line = std::get<model::Line>(decoded->shape);
  EXPECT_EQ(line.start.x, 2.5);
  EXPECT_EQ(line.end.x, 2.5);
  EXPECT_EQ(line.start.y, 1.0);
  EXPECT_EQ(line.end.y, std::nextafter(1.0, 2.0));
  EXPECT_EQ(line.start.z, 0.0);
  EXPECT_EQ(line.normal.z, 1.0);
}

}  // namespace
}  // namespace kavrin_dwg::r2000
