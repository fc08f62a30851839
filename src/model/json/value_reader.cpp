/*
 * Walks a Value already in memory with the same kind of calls a text reader offers, so errors
 * carry a message but no position. Objects are stepped through with current_ and arrays with
 * next_; passing `first` as true restarts either walk. buffered_ selects the looser unit form and
 * another length message.
 */
#include "kavrin_model/json/value_reader.hpp"

#include "kavrin_model/json/write.hpp"

namespace kavrin_model::json {

Shape ValueReader::shape() const {
  switch (value_->kind()) {
    case Value::Kind::Object: return Shape::Object;
    case Value::Kind::Array: return Shape::Array;
    default: return Shape::Other;
  }
}

// The value must be an object, as the pointer is used unchecked.
Result<std::optional<std::string_view>, Error> ValueReader::next_key(bool first) {
  const Object& object = *value_->as_object();
  current_ = first ? object.begin() : current_ + 1;
  // At most one member is left out, so a single step is enough; if it was the last, the step lands
  // on the end.
  if (skipped_ != nullptr && current_ == skipped_) ++current_;
  if (current_ == object.end()) return std::optional<std::string_view>();
  return std::optional<std::string_view>(current_->key);
}

Result<bool, Error> ValueReader::next_element(bool first) {
  if (first) next_ = first_;
  if (next_ == value_->as_array()->size()) return false;
  // next_ moves on before the element is read, so the current element is at next_ - 1.
  ++next_;
  return true;
}

Status<Error> ValueReader::end_array() {
  // Both counts leave out the elements before first_: with first_ 1, a list of 3 has length 2.
  const std::size_t size = value_->as_array()->size() - first_;
  const std::size_t read = next_ - first_;
  if (read == size) return Ok{};
  std::string message = "invalid length ";
  write_u64(message, size);
  if (buffered_) {
    message += ", expected ";
    write_u64(message, read);
    message += read == 1 ? " element in sequence" : " elements in sequence";
  } else {
    message += ", expected fewer elements in array";
  }
  return fail(Error{std::move(message)});
}

Error ValueReader::invalid_type(std::string_view expected) const {
  std::string message = "invalid type: " + describe(*value_);
  message += ", expected ";
  message += expected;
  return Error{std::move(message)};
}

Result<std::string, Error> ValueReader::read_string(std::string_view expected) {
  if (const std::string* s = value_->as_string()) return *s;
  return fail(invalid_type(expected));
}

Result<bool, Error> ValueReader::read_bool(std::string_view expected) {
  if (const bool* b = value_->as_bool()) return *b;
  return fail(invalid_type(expected));
}

Result<Number, Error> ValueReader::read_number(std::string_view expected) {
  if (const Number* n = value_->as_number()) return *n;
  return fail(invalid_type(expected));
}

Result<std::string_view, Error> ValueReader::enum_name() const {
  // The view refers to the string inside the Value, which must outlive it.
  if (const std::string* s = value_->as_string()) return std::string_view(*s);
  if (const Object* o = value_->as_object()) {
    if (o->size() != 1) return fail(Error{"invalid value: map, expected map with a single key"});
    return std::string_view(o->begin()->key);
  }
  return fail(invalid_type("string or map"));
}

// Relies on enum_name having succeeded: an object then has exactly one member, so begin() can be
// dereferenced. A bare string has no payload and passes.
Status<Error> ValueReader::enum_unit() const {
  const Object* o = value_->as_object();
  if (o == nullptr || o->begin()->value.is_null()) return Ok{};
  const Object* unit = o->begin()->value.as_object();
  if (buffered_ && unit != nullptr && unit->empty()) return Ok{};
  // Describes the payload, not the object around it: unbuffered `{"b":{}}` reports a map where
  // unit was expected.
  return fail(ValueReader(o->begin()->value).invalid_type("unit"));
}

}  // namespace kavrin_model::json
