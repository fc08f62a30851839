/*
 * Turns text into a parsed value, narrows parsed numbers to unsigned integers, and composes the
 * wording of type and length errors. The number checks put only a message into their Error,
 * without a line or column.
 */
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::json {

Result<Value, Error> parse(std::string_view text) {
  TextReader reader(text);
  KAVRIN_TRY_ASSIGN(value, reader.parse_value());
  // One value read does not prove that the text ends there, so this check can still turn a good
  // value into a failure.
  KAVRIN_TRY(reader.finish());
  return value;
}

namespace {

Result<std::uint64_t, Error> unsigned_of(const Number& n, std::string_view expected,
                                         std::uint64_t max) {
  std::string message;
  // The kind decides before n.u is compared: 2.0 is a type fault although it is whole, while -1 is
  // a value fault, and so is 4294967296 when max is 4294967295.
  if (n.kind == Number::Kind::Float) {
    message = "invalid type: " + describe_number(n) + ", expected ";
  } else if (n.kind == Number::Kind::Signed || n.u > max) {
    message = "invalid value: " + describe_number(n) + ", expected ";
  } else {
    return n.u;
  }
  message += expected;
  return fail(Error{std::move(message)});
}

}  // namespace

Result<std::uint32_t, Error> u32_of(const Number& n) {
  KAVRIN_TRY_ASSIGN(v, unsigned_of(n, "u32", UINT32_MAX));
  // The cast loses nothing, since v is at most UINT32_MAX here.
  return static_cast<std::uint32_t>(v);
}

Result<std::uint64_t, Error> u64_of(const Number& n) { return unsigned_of(n, "u64", UINT64_MAX); }

namespace detail {

std::string struct_expected(std::string_view kind, std::string_view name) {
  std::string out(kind);
  out += ' ';
  out += name;
  return out;
}

std::string invalid_length(std::size_t found, std::string_view kind, std::string_view name,
                           std::size_t count) {
  std::string out = "invalid length ";
  write_u64(out, found);
  out += ", expected ";
  out += struct_expected(kind, name);
  out += " with ";
  write_u64(out, count);
  out += count == 1 ? " element" : " elements";
  return out;
}

std::string array_length_expected(std::size_t count) {
  std::string out = "an array of length ";
  write_u64(out, count);
  return out;
}

std::string array_length(std::size_t found, std::size_t count) {
  std::string out = "invalid length ";
  write_u64(out, found);
  out += ", expected ";
  out += array_length_expected(count);
  return out;
}

}  // namespace detail
}  // namespace kavrin_model::json
