/*
 * Reads integers, reals and points from groups and splits a flat list of groups into records.
 */
#include "kavrin_io_dxf/fields.hpp"

#include <cmath>

#include "values.hpp"

namespace kavrin_io_dxf {
namespace {

// The largest line number stays as it is, since adding one would wrap it to 0.
constexpr std::uint32_t next_line(std::uint32_t line) {
  return line == 4294967295u ? line : line + 1;
}

}  // namespace

Read<double> real_from_text(const tags::Tag& tag) {
  if (double value; !tag.number && read_real(tag.value, value)) return value;
  return kavrin_model::fail(ReadError{next_line(tag.line), ReadErrorKind::BadNumber});
}

Read<std::int32_t> integer(const tags::Tag& tag) {
  // The text of a real always has a point, an exponent or a name (NaN, inf): never an integer.
  if (const auto value = !tag.number ? parse_int32(tag.value) : std::nullopt) return *value;
  return kavrin_model::fail(ReadError{next_line(tag.line), ReadErrorKind::BadNumber});
}

Read<kavrin_geom::Point> Fields::point(std::int32_t x_code, std::int32_t y_code) const {
  KAVRIN_TRY_ASSIGN(x, required(x_code));
  KAVRIN_TRY_ASSIGN(y, required(y_code));
  return kavrin_geom::Point{x, y};
}

std::vector<Fields> records(std::span<const tags::Tag> tags) {
  std::vector<Fields> found;
  for (std::size_t i = 0; i < tags.size();) {
    // Only groups before the first head are skipped here, because each record found ends at a head
    // or at the end of the list.
    if (tags[i].code != 0) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    // With heads at 0 and 3, the first record gets groups 1 and 2. The record points into the
    // caller's tags and must not outlive them.
    found.push_back({&tags[i], tags.subspan(i + 1, end - i - 1)});
    i = end;
  }
  return found;
}

}  // namespace kavrin_io_dxf
