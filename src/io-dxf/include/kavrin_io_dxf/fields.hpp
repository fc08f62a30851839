#pragma once
// Records of a group list and the readers of their fields.

#include <cmath>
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
// The rest of real(): a value given as text, or a binary real that is not finite.
Read<double> real_from_text(const tags::Tag& tag);
inline Read<double> real(const tags::Tag& tag) {
  // A binary real is taken as it is, here where the caller sees it.
  if (tag.number && std::isfinite(*tag.number)) return *tag.number;
  return real_from_text(tag);
}

// Where the first group of each of the common codes stands among one record's groups, so that
// a field is found by its code rather than by a search.
class FieldIndex {
 public:
  static constexpr std::int32_t codes = 512;

  // Forgets the record indexed so far: entries of earlier records carry another number.
  void clear() {
    if (++record_ != 0) return;
    for (std::uint64_t& entry : first_) entry = 0;
    record_ = 1;
  }
  // The group at `position` among the record's groups has this code.
  void add(std::int32_t code, std::size_t position) {
    if (code < 0 || code >= codes || (first_[code] >> 32) == record_) return;
    first_[code] = std::uint64_t{record_} << 32 | static_cast<std::uint32_t>(position + 1);
  }
  // One more than the position of the code's first group, 0 when the record has none; the code
  // is below `codes`.
  std::uint32_t first(std::int32_t code) const {
    const std::uint64_t entry = first_[code];
    return (entry >> 32) == record_ ? static_cast<std::uint32_t>(entry) : 0;
  }

 private:
  // The number of the record that set it above one more than the position.
  std::uint64_t first_[codes] = {};
  std::uint32_t record_ = 1;
};

// One record: its head (code 0, the record's type) and the groups up to the next head. Every
// reader looks only at the first group of a code.
struct Fields {
  const tags::Tag* head = nullptr;
  std::span<const tags::Tag> groups;
  // When given, indexes exactly these groups.
  const FieldIndex* index = nullptr;

  // The first group of the code, or null.
  const tags::Tag* find(std::int32_t code) const {
    if (index != nullptr && code >= 0 && code < FieldIndex::codes) {
      const std::uint32_t first = index->first(code);
      return first != 0 ? &groups[first - 1] : nullptr;
    }
    for (const tags::Tag& tag : groups)
      if (tag.code == code) return &tag;
    return nullptr;
  }

  // Both values as finite reals, x read before y is looked for. A value that does not read is
  // BadNumber at the line after its group; an absent group is MissingGroup at the head's line.
  Read<kavrin_geom::Point> point(std::int32_t x_code, std::int32_t y_code) const;
  Read<double> optional(std::int32_t code, double fallback) const {
    const tags::Tag* tag = find(code);
    return tag ? real(*tag) : Read<double>(fallback);
  }
  Read<double> required(std::int32_t code) const {
    const tags::Tag* tag = find(code);
    if (tag == nullptr)
      return kavrin_model::fail(ReadError{head->line, ReadErrorKind::MissingGroup});
    return real(*tag);
  }
};

// The records of a group list in order; groups before the first head belong to none.
std::vector<Fields> records(std::span<const tags::Tag> tags);

}  // namespace kavrin_io_dxf
