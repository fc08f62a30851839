#pragma once
// The generic JSON value: objects keep their keys sorted in ascending byte order, each once.
// Only a reader that holds a value back for a union (TextReader::parse_buffered) makes objects
// in document order, repeated keys kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kavrin_model::json {

class Value;
struct Member;

// A JSON number as read: an integer that fits 64 bits keeps its sign class, everything else is a
// float.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;  // Unsigned
  std::int64_t i = 0;   // Signed (always negative)
  double f = 0;         // Float

  static Number of_unsigned(std::uint64_t v) { return {Kind::Unsigned, v, 0, 0}; }
  static Number of_signed(std::int64_t v) { return {Kind::Signed, 0, v, 0}; }
  static Number of_float(double v) { return {Kind::Float, 0, 0, v}; }
  double as_f64() const;
  bool operator==(const Number&) const = default;
};

class Object {
 public:
  Object() = default;
  // Sorts members by key; of members with one key the last stays.
  static Object from_members(std::vector<Member> members);
  // Keeps the members as given, in document order and with repeated keys.
  static Object in_document_order(std::vector<Member> members);

  std::size_t size() const;
  bool empty() const;
  bool document_order() const { return document_order_; }
  const Member* begin() const;
  const Member* end() const;
  // In document order, the first member with the key.
  const Value* find(std::string_view key) const;
  // Replaces the value of a key already present (its first member in document order), else
  // inserts in key order or, in document order, at the end.
  void insert_or_assign(std::string key, Value value);
  // Compares the members in their order.
  bool operator==(const Object& other) const;

 private:
  std::vector<Member> members_;
  bool document_order_ = false;
};

using Array = std::vector<Value>;

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  // Constructors are defined below Member: an Object's members must be complete there.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(Number n);
  Value(double f);
  Value(std::string s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  const bool* as_bool() const { return std::get_if<bool>(&data_); }
  const Number* as_number() const { return std::get_if<Number>(&data_); }
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  Array* as_array() { return std::get_if<Array>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(Number n) : data_(n) {}
inline Value::Value(double f) : data_(Number::of_float(f)) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}
inline double Number::as_f64() const {
  switch (kind) {
    case Kind::Unsigned: return static_cast<double>(u);
    case Kind::Signed: return static_cast<double>(i);
    case Kind::Float: return f;
  }
  return f;
}
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline const Member* Object::begin() const { return members_.data(); }
inline const Member* Object::end() const { return members_.data() + members_.size(); }
inline bool Object::operator==(const Object& other) const { return members_ == other.members_; }

// Appends the compact text of a value: no white space, keys in their sorted order, numbers as
// read (integers in decimal, floats in the contract's number form).
void write_value(std::string& out, const Value& value);

// How a reader names a value it did not expect: "null", "boolean `true`", "integer `5`",
// "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string describe(const Value& value);
std::string describe_number(const Number& number);

}  // namespace kavrin_model::json
