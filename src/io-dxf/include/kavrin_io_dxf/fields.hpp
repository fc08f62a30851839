#pragma once
// Records of a group list and the readers of their fields.

#include <cstdint>
#include <span>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dxf/read_error.hpp"
#include "kavrin_io_dxf/tags.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dxf {

template <class T>
using Read = kavrin_model::Result<T, ReadError>;

// The value as a 32-bit integer: trimmed of white space, an optional sign, decimal digits.
// Failure: BadNumber at the line after the tag (the value's line in a text file).
Read<std::int32_t> integer(const tags::Tag& tag);

// The value as a finite real: trimmed of white space, a decimal floating-point number. Failure:
// BadNumber at the line after the tag.
Read<double> real(const tags::Tag& tag);

// One record: its head (code 0, the record's type) and the groups up to the next head. Every
// reader looks only at the first group of a code.
struct Fields {
  const tags::Tag* head = nullptr;
  std::span<const tags::Tag> groups;

  // The first group of the code, or null.
  const tags::Tag* find(std::int32_t code) const;

  // Both values as finite reals, x read before y is looked for. A value that does not read is
  // BadNumber at the line after its group; an absent group is MissingGroup at the head's line.
  Read<kavrin_geom::Point> point(std::int32_t x_code, std::int32_t y_code) const;
  Read<double> optional(std::int32_t code, double fallback) const;
  Read<double> required(std::int32_t code) const;
};

// The records of a group list in order; groups before the first head belong to none.
std::vector<Fields> records(std::span<const tags::Tag> tags);

}  // namespace kavrin_io_dxf
