#pragma once
// The strict reading of the readers' JSON answers, one streaming pass with the JSON core's text
// reader: a record is read through a table of its fields; keys the table does not name are read
// over without building a value; a key given twice, named or not, or a missing required key
// refuses the answer. Any refusal is the one error value `refused`.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/json/text_reader.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_sheets::json_record {

namespace json = kavrin_model::json;
using json::Shape;
using json::TextReader;
using kavrin_model::fail;
using kavrin_model::Ok;
using kavrin_model::Result;
using kavrin_model::Status;

template <class E, class Ctx>
struct Field {
  std::string_view name;
  Status<E> (*read)(TextReader&, Ctx&);
  bool required;
};

// A JSON fault as the answer's one refusal.
template <class E, class T>
Result<T, E> refused_on(Result<T, json::Error> result, E refused) {
  if (!result.ok()) return fail(refused);
  return std::move(result).value();
}

template <class E, class Ctx, std::size_t N>
Status<E> read_record(TextReader& reader, const std::array<Field<E, Ctx>, N>& fields, Ctx& ctx,
                      E refused) {
  if (reader.shape() != Shape::Object) return fail(refused);
  if (!reader.enter_object().ok()) return fail(refused);
  std::bitset<N> seen;
  std::set<std::string, std::less<>> others;
  for (bool first = true;; first = false) {
    // The reader's result looked at in place: no second result is made per key.
    const auto next = reader.next_key(first);
    if (!next.ok()) return fail(refused);
    if (!*next) break;
    const std::string_view key = **next;
    std::size_t index = 0;
    while (index < N && fields[index].name != key) ++index;
    if (index < N ? seen[index] : !others.emplace(key).second) return fail(refused);
    if (!reader.colon().ok()) return fail(refused);
    if (index == N) {
      if (!reader.skip_value().ok()) return fail(refused);
      continue;
    }
    seen.set(index);
    KAVRIN_TRY(fields[index].read(reader, ctx));
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return fail(refused);
  }
  return Ok{};
}

// Calls `item` for every element of a list.
template <class E, class Item>
Status<E> read_list(TextReader& reader, E refused, Item&& item) {
  if (reader.shape() != Shape::Array) return fail(refused);
  if (!reader.enter_array().ok()) return fail(refused);
  for (bool first = true;; first = false) {
    const auto more = reader.next_element(first);
    if (!more.ok()) return fail(refused);
    if (!*more) return Ok{};
    KAVRIN_TRY(item(reader));
  }
}

// A list of exactly N numbers.
template <class E, std::size_t N>
Status<E> read_numbers(TextReader& reader, std::array<double, N>& out, E refused) {
  std::size_t count = 0;
  KAVRIN_TRY(read_list(reader, refused, [&](TextReader& r) -> Status<E> {
    if (count == N) return fail(refused);
    KAVRIN_TRY_ASSIGN(n, refused_on(r.read_f64("a number"), refused));
    out[count++] = n;
    return Ok{};
  }));
  if (count != N) return fail(refused);
  return Ok{};
}

// A list of numbers of any length, appended to `out`.
template <class E>
Status<E> read_numbers(TextReader& reader, std::vector<double>& out, E refused) {
  if (reader.shape() != Shape::Array) return fail(refused);
  if (!reader.read_f64s(out, "a number").ok()) return fail(refused);
  return Ok{};
}

template <class E>
Result<double, E> read_number(TextReader& reader, E refused) {
  return refused_on(reader.read_f64("a number"), refused);
}

// A number written as an integer (no fraction, no exponent) within 64 bits, not negative.
template <class E>
Result<std::uint64_t, E> read_unsigned(TextReader& reader, E refused) {
  KAVRIN_TRY_ASSIGN(n, refused_on(reader.read_number("an unsigned integer"), refused));
  if (n.kind != json::Number::Kind::Unsigned) return fail(refused);
  return n.u;
}

// A number written as an integer within 64 bits, of either sign.
template <class E>
Result<std::int64_t, E> read_integer(TextReader& reader, E refused) {
  KAVRIN_TRY_ASSIGN(n, refused_on(reader.read_number("an integer"), refused));
  if (n.kind == json::Number::Kind::Signed) return n.i;
  if (n.kind == json::Number::Kind::Unsigned && n.u <= INT64_MAX)
    return static_cast<std::int64_t>(n.u);
  return fail(refused);
}

template <class E>
Result<std::string, E> read_string(TextReader& reader, E refused) {
  return refused_on(reader.read_string("a string"), refused);
}

// A string copied into `out`, whose room is kept from one string to the next.
template <class E>
Status<E> read_string_into(TextReader& reader, std::string& out, E refused) {
  const auto s = reader.read_string_view("a string");
  if (!s.ok()) return fail(refused);
  out.assign(*s);
  return Ok{};
}

// True for a JSON null, which is read.
template <class E>
Result<bool, E> take_null(TextReader& reader, E refused) {
  return refused_on(reader.take_null(), refused);
}

}  // namespace kavrin_sheets::json_record
