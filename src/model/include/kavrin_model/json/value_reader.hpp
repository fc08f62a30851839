#pragma once
// Reading records from a parsed value: the same source operations as TextReader, without
// positions. Object members come in ascending key order, or in document order from a value held
// back by a union's reader.

#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/json/error.hpp"
#include "kavrin_model/json/text_reader.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::json {

class ValueReader {
 public:
  explicit ValueReader(const Value& value) : value_(&value) {}
  // A reader of a value held back for a union, and of everything inside it. It reads as the
  // plain reader does, except that an enumeration in object form also takes an empty object in
  // place of null, and left-over array elements are named "invalid length {n}, expected {k}
  // elements in sequence".
  static ValueReader buffered(const Value& value) { return ValueReader(value, true); }
  // The buffered reader of a union's value past its tag, with nothing copied: the object's
  // members other than `tag` (the member the union took its tag from), or the array's elements
  // after the first.
  static ValueReader buffered_past_tag(const Value& value, const Member* tag) {
    ValueReader reader(value, true);
    reader.skipped_ = tag;
    if (value.as_array() != nullptr) reader.first_ = reader.next_ = 1;
    return reader;
  }

  Shape shape() const;
  Status<Error> enter_object() { return Ok{}; }
  Status<Error> enter_array() { return Ok{}; }
  Result<std::optional<std::string_view>, Error> next_key(bool first);
  Status<Error> colon() { return Ok{}; }
  ValueReader member() const { return ValueReader(current_->value, buffered_); }
  Result<bool, Error> next_element(bool first);
  // The number of elements the array holds for reading.
  std::size_t elements() const { return value_->as_array()->size() - first_; }
  ValueReader element() const {
    return ValueReader((*value_->as_array())[next_ - 1], buffered_);
  }
  // Refuses the elements left over: "invalid length {n}, expected fewer elements in array".
  Status<Error> end_array();

  Status<Error> skip_value() { return Ok{}; }
  Result<bool, Error> take_null() { return value_->is_null(); }
  Result<std::string, Error> read_string(std::string_view expected);
  Result<bool, Error> read_bool(std::string_view expected);
  Result<Number, Error> read_number(std::string_view expected);
  template <class E, class Lookup>
  Result<E, Error> read_enum(Lookup&& lookup);

  Error locate(Error error) const { return error; }
  Error place(Error error) const { return error; }
  const Value& value() const { return *value_; }
  Error invalid_type(std::string_view expected) const;

 private:
  ValueReader(const Value& value, bool buffered) : value_(&value), buffered_(buffered) {}
  Result<std::string_view, Error> enum_name() const;
  Status<Error> enum_unit() const;

  const Value* value_;
  const Member* current_ = nullptr;
  const Member* skipped_ = nullptr;  // the tag member a union's reader passes over
  std::size_t first_ = 0;            // the elements a union's reader passes over
  std::size_t next_ = 0;
  bool buffered_ = false;
};

template <class E, class Lookup>
Result<E, Error> ValueReader::read_enum(Lookup&& lookup) {
  KAVRIN_TRY_ASSIGN(name, enum_name());
  auto value = lookup(name);
  if (!value.ok()) return value;
  KAVRIN_TRY(enum_unit());
  return value;
}

}  // namespace kavrin_model::json
