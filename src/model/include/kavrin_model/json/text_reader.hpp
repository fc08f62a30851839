#pragma once
// The strict JSON text reader: one pass over text held in memory, strings as views into it where
// they hold no escapes, line and column computed only when an error is raised.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/json/error.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::json {

enum class Shape : std::uint8_t { Object, Array, Other };

class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // A whole value of any kind.
  Result<Value, Error> parse_value();
  // The same, with every object in document order and its repeated keys kept: the value a
  // union's reader holds back while it looks for the tag or tries its variants.
  Result<Value, Error> parse_buffered();
  // Reads over one whole value, checked as strictly as parse_value, without building it.
  Status<Error> skip_value();
  // Fails with "trailing characters" unless only white space is left.
  Status<Error> finish();

  // --- The source operations of the record framework (each skips leading white space). ---
  Shape shape();
  Status<Error> enter_object();
  Status<Error> enter_array();
  // The next key of the object being read, or none after consuming its closing brace. The view
  // stays valid until the next call that reads a string.
  Result<std::optional<std::string_view>, Error> next_key(bool first);
  Status<Error> colon();
  TextReader& member() { return *this; }
  // True when an element follows; false after consuming the closing bracket.
  Result<bool, Error> next_element(bool first);
  TextReader& element() { return *this; }
  // Closes an array of which every expected element was read.
  Status<Error> end_array();

  Result<bool, Error> take_null();
  Result<std::string, Error> read_string(std::string_view expected);
  // The same string as a view, valid until the next call that reads a string.
  Result<std::string_view, Error> read_string_view(std::string_view expected);
  Result<bool, Error> read_bool(std::string_view expected);
  Result<Number, Error> read_number(std::string_view expected);
  // One number as Number::as_f64 gives it, read_number's errors included, with the quick way
  // of read_f64s through a plain decimal.
  Result<double, Error> read_f64(std::string_view expected);
  // The numbers of the array that starts here, each as Number::as_f64 gives it, appended to
  // `out`: the same as enter_array, next_element and read_number element by element, with a
  // quick way through the plain decimals of long coordinate lists.
  Status<Error> read_f64s(std::vector<double>& out, std::string_view expected);
  // An enumeration value: a string or {"name": null}; `lookup` maps a name to the value or to an
  // error without position.
  template <class E, class Lookup>
  Result<E, Error> read_enum(Lookup&& lookup);

  // Gives an error without position the current place: `locate` past the white space that
  // follows, `place` right there.
  Error locate(Error error);
  Error place(Error error) const;
  // "invalid type: {what was found}, expected {expected}", past a scalar, before a container.
  Error invalid_type(std::string_view expected);
  Error error_at(std::string message, std::size_t index) const;

  std::size_t index() const { return index_; }
  // The text from the reading place on, and the place moved on by `count` of its bytes: for a
  // caller that reads a run of records of one fixed form itself.
  std::string_view rest() const { return text_.substr(index_); }
  void advance(std::size_t count) { index_ += count; }

 private:
  int peek_byte();  // after skipping white space; -1 at the end
  Error syntax_past(std::string message) const;  // names the byte at index_
  Error syntax_here(std::string message) const { return error_at(std::move(message), index_); }
  Status<Error> enter(char bracket);
  void leave() { ++depth_budget_; }
  Result<std::string_view, Error> parse_string();  // index_ at the opening quote
  Status<Error> parse_escape();
  Result<std::uint32_t, Error> parse_hex4();
  Result<Number, Error> parse_number();
  Result<Value, Error> parse_any(bool document_order);
  Status<Error> parse_ident(std::string_view rest);
  Result<std::string, Error> enum_name(bool& object_form);
  Status<Error> enum_close(bool object_form);

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_budget_ = 128;
  std::string scratch_;
};

template <class E, class Lookup>
Result<E, Error> TextReader::read_enum(Lookup&& lookup) {
  bool object_form = false;
  KAVRIN_TRY_ASSIGN(name, enum_name(object_form));
  auto value = lookup(name);
  if (!value.ok()) return fail(locate(std::move(value).error()));
  KAVRIN_TRY(enum_close(object_form));
  return std::move(value).value();
}

}  // namespace kavrin_model::json
