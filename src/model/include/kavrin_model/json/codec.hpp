#pragma once
// The record framework: how every contract type is read from JSON text or a parsed value,
// written as compact text, and turned into a generic value.
//
// A record declares its fields once:
//
//   struct UnitOverride {
//     Side side; std::string file; LengthUnit unit;
//     static constexpr std::string_view json_name = "UnitOverride";
//     static constexpr auto json_fields() {
//       return std::tuple{json::field("side", &UnitOverride::side), ...};
//     }
//   };
//
// A std::optional member may be absent or null; every other member is required, unless it is
// declared with json::defaulted: then a missing key leaves the member's default in place (null is
// still refused) and it may be left off at the end of the array form. A member declared with
// json::omittable is an optional whose key is left out when it is absent and which may be left
// off at the end of the array form. Unknown keys are refused, unless the record declares
// `static constexpr bool json_skip_unknown = true` (a format that may grow): then they are skipped. A record that is one variant of a union names
// itself in messages with `json_kind = "struct variant"` (otherwise "struct"). An enumeration
// declares its names in declaration order with `constexpr auto json_names(E)` beside it, found by
// argument-dependent lookup. A checked text type has `static Result<T, std::string>
// from_text(std::string)` and `text()`. Unions of records are declared as union.hpp says. A type
// held in a smaller form of its own is read, written and valued as the type it stands in for (see
// StandIn).

#include <array>
#include <cmath>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kavrin_model/json/error.hpp"
#include "kavrin_model/json/text_reader.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/json/value_reader.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_model/shared.hpp"

namespace kavrin_model::json {

template <class T, class M>
struct Field {
  std::string_view name;
  M T::*member;
  bool omittable = false;
  bool defaulted = false;
  using type = M;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
  return {name, member};
}

template <class T, class M>
constexpr Field<T, M> defaulted(std::string_view name, M T::*member) {
  return {name, member, false, true};
}

template <class T, class M>
constexpr Field<T, std::optional<M>> omittable(std::string_view name, std::optional<M> T::*member) {
  return {name, member, true};
}

template <class T>
concept Record = requires {
  T::json_fields();
  { T::json_name } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Enumeration = std::is_enum_v<T> && requires(T e) { json_names(e); };

template <class T>
concept CheckedText = requires(std::string s, const T& t) {
  { T::from_text(std::move(s)) } -> std::same_as<Result<T, std::string>>;
  { t.text() } -> std::convertible_to<std::string_view>;
};

// A type that holds another's values in a form of its own: it names that type as `json_as`, gives
// a value of it with `json_form()` and is made from one; in JSON it is that type.
template <class T>
concept StandIn = requires(const T& t) {
  typename T::json_as;
  { t.json_form() } -> std::convertible_to<typename T::json_as>;
  T(std::declval<typename T::json_as>());
};

template <class T>
struct Codec;

namespace detail {

// The expectations that messages name: "struct Two", "an array of length 4".
std::string struct_expected(std::string_view kind, std::string_view name);
std::string invalid_length(std::size_t found, std::string_view kind, std::string_view name,
                           std::size_t count);
std::string array_length_expected(std::size_t count);
std::string array_length(std::size_t found, std::size_t count);

}  // namespace detail

// --- Entry points. ---

template <class T>
Result<T, Error> read_text_value(TextReader& reader) {
  auto value = Codec<T>::read(reader);
  if (!value.ok()) return fail(reader.locate(std::move(value).error()));
  return value;
}

// Reads a whole text holding one T and nothing but white space after it.
template <class T>
Result<T, Error> from_text(std::string_view text) {
  TextReader reader(text);
  KAVRIN_TRY_ASSIGN(value, read_text_value<T>(reader));
  KAVRIN_TRY(reader.finish());
  return value;
}

template <class T>
Result<T, Error> from_value(const Value& value) {
  ValueReader reader(value);
  return Codec<T>::read(reader);
}

// Reads a value that a reader held back while it looked for a union's tag or variant (see
// ValueReader::buffered).
template <class T>
Result<T, Error> from_buffered(const Value& value) {
  ValueReader reader = ValueReader::buffered(value);
  return Codec<T>::read(reader);
}

template <class T>
void write(std::string& out, const T& value) {
  Codec<T>::write(out, value);
}

template <class T>
std::string to_text(const T& value) {
  std::string out;
  Codec<T>::write(out, value);
  return out;
}

template <class T>
Value to_value(const T& value) {
  return Codec<T>::to_value(value);
}

// Any text as a generic value.
Result<Value, Error> parse(std::string_view text);

// --- Scalars. ---

template <>
struct Codec<std::string> {
  template <class Src>
  static Result<std::string, Error> read(Src& src) { return src.read_string("a string"); }
  static void write(std::string& out, const std::string& v) { write_string(out, v); }
  static Value to_value(const std::string& v) { return Value(v); }
  static Result<std::string, Error> from_key(std::string key) { return key; }
};

template <>
struct Codec<bool> {
  template <class Src>
  static Result<bool, Error> read(Src& src) { return src.read_bool("a boolean"); }
  static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
  static Value to_value(bool v) { return Value(v); }
};

template <>
struct Codec<double> {
  template <class Src>
  static Result<double, Error> read(Src& src) {
    if constexpr (std::is_same_v<Src, ValueReader>) {
      if (const Number* n = src.value().as_number()) return n->as_f64();
    }
    KAVRIN_TRY_ASSIGN(n, src.read_number("f64"));
    return n.as_f64();
  }
  static void write(std::string& out, double v) { write_f64(out, v); }
  static Value to_value(double v) { return std::isfinite(v) ? Value(v) : Value(); }
};

Result<std::uint32_t, Error> u32_of(const Number& n);
Result<std::uint64_t, Error> u64_of(const Number& n);

template <>
struct Codec<std::uint32_t> {
  template <class Src>
  static Result<std::uint32_t, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(n, src.read_number("u32"));
    auto v = u32_of(n);
    if (!v.ok()) return fail(src.place(std::move(v).error()));
    return v;
  }
  static void write(std::string& out, std::uint32_t v) { write_u64(out, v); }
  static Value to_value(std::uint32_t v) { return Value(Number::of_unsigned(v)); }
};

template <>
struct Codec<std::uint64_t> {
  template <class Src>
  static Result<std::uint64_t, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(n, src.read_number("u64"));
    auto v = u64_of(n);
    if (!v.ok()) return fail(src.place(std::move(v).error()));
    return v;
  }
  static void write(std::string& out, std::uint64_t v) { write_u64(out, v); }
  static Value to_value(std::uint64_t v) { return Value(Number::of_unsigned(v)); }
};

// A generic value taken as it stands.
template <>
struct Codec<Value> {
  static Result<Value, Error> read(TextReader& src) { return src.parse_value(); }
  static Result<Value, Error> read(ValueReader& src) { return src.value(); }
  static void write(std::string& out, const Value& v) { write_value(out, v); }
  static Value to_value(const Value& v) { return v; }
};

template <CheckedText T>
struct Codec<T> {
  template <class Src>
  static Result<T, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(text, src.read_string("a string"));
    return from_key(std::move(text));
  }
  static void write(std::string& out, const T& v) { write_string(out, v.text()); }
  static Value to_value(const T& v) { return Value(std::string(v.text())); }
  // Refusals carry no position; the reader places them after the value.
  static Result<T, Error> from_key(std::string key) {
    auto value = T::from_text(std::move(key));
    if (!value.ok()) return fail(Error{std::move(value).error()});
    return std::move(value).value();
  }
};

template <Enumeration E>
struct Codec<E> {
  static constexpr auto names = json_names(E{});

  static Result<E, Error> lookup(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<E>(i);
    }
    return fail(Error{messages::unknown_variant(name, names.data(), names.size())});
  }
  template <class Src>
  static Result<E, Error> read(Src& src) {
    return src.template read_enum<E>(lookup);
  }
  static std::string_view name(E v) { return names[static_cast<std::size_t>(v)]; }
  static void write(std::string& out, E v) { write_string(out, name(v)); }
  static Value to_value(E v) { return Value(std::string(name(v))); }
  static Result<E, Error> from_key(std::string key) { return lookup(key); }
};

template <StandIn T>
struct Codec<T> {
  using Form = typename T::json_as;
  template <class Src>
  static Result<T, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(value, Codec<Form>::read(src));
    return T(std::move(value));
  }
  static void write(std::string& out, const T& v) { Codec<Form>::write(out, v.json_form()); }
  static Value to_value(const T& v) { return Codec<Form>::to_value(v.json_form()); }
};

// --- Containers. ---

template <class T>
struct Codec<std::optional<T>> {
  template <class Src>
  static Result<std::optional<T>, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(is_null, src.take_null());
    if (is_null) return std::optional<T>();
    KAVRIN_TRY_ASSIGN(value, Codec<T>::read(src));
    return std::optional<T>(std::move(value));
  }
  static void write(std::string& out, const std::optional<T>& v) {
    if (v) Codec<T>::write(out, *v);
    else out += "null";
  }
  static Value to_value(const std::optional<T>& v) {
    return v ? Codec<T>::to_value(*v) : Value();
  }
};

namespace detail {

// A sequence read element by element with push_back and written by iterating it.
template <class C, class T>
struct ListCodec {
  template <class Src>
  static Result<C, Error> read(Src& src) {
    if (src.shape() != Shape::Array) return fail(src.invalid_type("a sequence"));
    KAVRIN_TRY(src.enter_array());
    C out;
    if constexpr (std::is_same_v<Src, ValueReader> && requires { out.reserve(0); }) {
      out.reserve(src.elements());
    }
    for (bool first = true;; first = false) {
      KAVRIN_TRY_ASSIGN(more, src.next_element(first));
      if (!more) return out;
      auto&& element = src.element();
      auto item = Codec<T>::read(element);
      if (!item.ok()) return fail(src.locate(std::move(item).error()));
      out.push_back(std::move(item).value());
    }
  }
  static void write(std::string& out, const C& v) {
    out += '[';
    bool first = true;
    for (const T& item : v) {
      if (!first) out += ',';
      first = false;
      Codec<T>::write(out, item);
    }
    out += ']';
  }
  static Value to_value(const C& v) {
    Array items;
    items.reserve(v.size());
    for (const T& item : v) items.push_back(Codec<T>::to_value(item));
    return Value(std::move(items));
  }
};

}  // namespace detail

template <class T>
struct Codec<std::vector<T>> : detail::ListCodec<std::vector<T>, T> {};

// A container of a form of its own that names its elements' type as `json_element`: in JSON an
// array of them.
template <class C>
concept List = requires { typename C::json_element; };

template <List C>
struct Codec<C> : detail::ListCodec<C, typename C::json_element> {};

// Read, written and valued as the container it holds.
template <class C>
struct Codec<Shared<C>> {
  template <class Src>
  static Result<Shared<C>, Error> read(Src& src) {
    KAVRIN_TRY_ASSIGN(value, Codec<C>::read(src));
    return Shared<C>(std::move(value));
  }
  static void write(std::string& out, const Shared<C>& v) { Codec<C>::write(out, v.get()); }
  static Value to_value(const Shared<C>& v) { return Codec<C>::to_value(v.get()); }
};

// A fixed number of values, such as the four numbers of a box.
template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  template <class Src>
  static Result<std::array<T, N>, Error> read(Src& src) {
    if (src.shape() != Shape::Array) return fail(src.invalid_type(expected()));
    KAVRIN_TRY(src.enter_array());
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      KAVRIN_TRY_ASSIGN(more, src.next_element(i == 0));
      if (!more) return fail(src.locate(Error{detail::array_length(i, N)}));
      auto&& element = src.element();
      auto item = Codec<T>::read(element);
      if (!item.ok()) return fail(src.locate(std::move(item).error()));
      out[i] = std::move(item).value();
    }
    KAVRIN_TRY(src.end_array());
    return out;
  }
  static void write(std::string& out, const std::array<T, N>& v) {
    out += '[';
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) out += ',';
      Codec<T>::write(out, v[i]);
    }
    out += ']';
  }
  static Value to_value(const std::array<T, N>& v) {
    Array items;
    items.reserve(N);
    for (const T& item : v) items.push_back(Codec<T>::to_value(item));
    return Value(std::move(items));
  }

 private:
  static std::string expected() { return detail::array_length_expected(N); }
};

// A map: keys in ascending order of the key type; a repeated key keeps its last value.
template <class K, class V, class Less>
struct Codec<std::map<K, V, Less>> {
  using Map = std::map<K, V, Less>;
  template <class Src>
  static Result<Map, Error> read(Src& src) {
    if (src.shape() != Shape::Object) return fail(src.invalid_type("a map"));
    KAVRIN_TRY(src.enter_object());
    Map out;
    for (bool first = true;; first = false) {
      KAVRIN_TRY_ASSIGN(name, src.next_key(first));
      if (!name) return out;
      auto key = Codec<K>::from_key(std::string(*name));
      if (!key.ok()) return fail(src.locate(std::move(key).error()));
      KAVRIN_TRY(src.colon());
      auto&& member = src.member();
      auto value = Codec<V>::read(member);
      if (!value.ok()) return fail(src.locate(std::move(value).error()));
      out.insert_or_assign(std::move(key).value(), std::move(value).value());
    }
  }
  static void write(std::string& out, const Map& v) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : v) {
      if (!first) out += ',';
      first = false;
      Codec<K>::write(out, key);
      out += ':';
      Codec<V>::write(out, value);
    }
    out += '}';
  }
  static Value to_value(const Map& v) {
    Object object;
    for (const auto& [key, value] : v) {
      Value k = Codec<K>::to_value(key);
      object.insert_or_assign(*k.as_string(), Codec<V>::to_value(value));
    }
    return Value(std::move(object));
  }
};

// --- Records. ---

namespace detail {

template <class M>
struct is_optional : std::false_type {};
template <class M>
struct is_optional<std::optional<M>> : std::true_type {};
template <StandIn M>
struct is_optional<M> : is_optional<typename M::json_as> {};

template <Record T>
struct RecordInfo {
  static constexpr auto fields = T::json_fields();
  static constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
  static constexpr auto names = std::apply(
      [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; },
      fields);
  static constexpr auto required = std::apply(
      [](const auto&... f) {
        return std::array<bool, sizeof...(f)>{
            (!is_optional<typename std::decay_t<decltype(f)>::type>::value && !f.defaulted)...};
      },
      fields);
  // Fields that may be left off the end of the array form.
  static constexpr auto omittable = std::apply(
      [](const auto&... f) { return std::array<bool, sizeof...(f)>{(f.omittable || f.defaulted)...}; },
      fields);
  static constexpr bool skip_unknown = [] {
    if constexpr (requires { T::json_skip_unknown; }) return bool(T::json_skip_unknown);
    else return false;
  }();
  static constexpr std::string_view kind = [] {
    if constexpr (requires { T::json_kind; }) return std::string_view(T::json_kind);
    else return std::string_view("struct");
  }();

  // True when the fields from `index` on may all be left off the end of the array form.
  static constexpr bool omittable_from(std::size_t index) {
    for (std::size_t i = index; i < count; ++i) {
      if (!omittable[i]) return false;
    }
    return true;
  }

  static int index_of(std::string_view key) {
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == key) return static_cast<int>(i);
    }
    return -1;
  }

  // Reads field `index` of `out` from the source.
  template <class Src>
  static Status<Error> read_field(std::size_t index, Src& src, T& out) {
    Status<Error> status = Ok{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((index == I ? (status = read_one<I>(src, out), true) : false) || ...);
    }(std::make_index_sequence<count>());
    return status;
  }

  template <std::size_t I, class Src>
  static Status<Error> read_one(Src& src, T& out) {
    const auto& f = std::get<I>(fields);
    using M = typename std::decay_t<decltype(f)>::type;
    KAVRIN_TRY_ASSIGN(value, Codec<M>::read(src));
    out.*(f.member) = std::move(value);
    return Ok{};
  }
};

template <class M>
bool is_absent(const M&) { return false; }
template <class M>
bool is_absent(const std::optional<M>& v) { return !v; }

}  // namespace detail

template <Record T>
struct Codec<T> {
  using Info = detail::RecordInfo<T>;

  template <class Src>
  static Result<T, Error> read(Src& src) {
    switch (src.shape()) {
      case Shape::Object: return read_object(src);
      case Shape::Array: return read_array(src);
      case Shape::Other: break;
    }
    return fail(src.invalid_type(detail::struct_expected(Info::kind, T::json_name)));
  }

  static void write(std::string& out, const T& v) {
    out += '{';
    bool first = true;
    write_members(out, v, first);
    out += '}';
  }

  static Value to_value(const T& v) {
    std::vector<Member> members;
    members.reserve(Info::count);
    add_members(members, v);
    return Value(Object::from_members(std::move(members)));
  }

  // The members of the record, for a union that writes a tag before them.
  static void write_members(std::string& out, const T& v, bool& first) {
    std::apply(
        [&](const auto&... f) {
          ((f.omittable && detail::is_absent(v.*(f.member))
                ? void()
                : (out += first ? "" : ",", first = false, write_string(out, f.name), out += ':',
                   Codec<typename std::decay_t<decltype(f)>::type>::write(out, v.*(f.member)))),
           ...);
        },
        Info::fields);
  }
  static void add_members(std::vector<Member>& members, const T& v) {
    std::apply(
        [&](const auto&... f) {
          ((f.omittable && detail::is_absent(v.*(f.member))
                ? void()
                : members.push_back(Member{
                      std::string(f.name),
                      Codec<typename std::decay_t<decltype(f)>::type>::to_value(v.*(f.member))})),
           ...);
        },
        Info::fields);
  }

 private:
  template <class Src>
  static Result<T, Error> read_object(Src& src) {
    KAVRIN_TRY(src.enter_object());
    T out{};
    std::bitset<Info::count> seen;
    for (bool first = true;; first = false) {
      KAVRIN_TRY_ASSIGN(key, src.next_key(first));
      if (!key) break;
      const int index = Info::index_of(*key);
      if (index < 0 && Info::skip_unknown) {
        KAVRIN_TRY(src.colon());
        auto&& member = src.member();
        KAVRIN_TRY(member.skip_value());
        continue;
      }
      if (index < 0) {
        return fail(src.locate(
            Error{messages::unknown_field(*key, Info::names.data(), Info::count)}));
      }
      if (seen[static_cast<std::size_t>(index)]) {
        return fail(src.locate(Error{"duplicate field `" + std::string(*key) + "`"}));
      }
      seen.set(static_cast<std::size_t>(index));
      KAVRIN_TRY(src.colon());
      auto&& member = src.member();
      auto status = Info::read_field(static_cast<std::size_t>(index), member, out);
      if (!status.ok()) return fail(src.locate(std::move(status).error()));
    }
    for (std::size_t i = 0; i < Info::count; ++i) {
      if (!seen[i] && Info::required[i]) {
        return fail(src.locate(Error{"missing field `" + std::string(Info::names[i]) + "`"}));
      }
    }
    return out;
  }

  template <class Src>
  static Result<T, Error> read_array(Src& src) {
    KAVRIN_TRY(src.enter_array());
    T out{};
    for (std::size_t i = 0; i < Info::count; ++i) {
      KAVRIN_TRY_ASSIGN(more, src.next_element(i == 0));
      if (!more) {
        if (Info::omittable_from(i)) return out;
        return fail(src.locate(
            Error{detail::invalid_length(i, Info::kind, T::json_name, Info::count)}));
      }
      auto&& element = src.element();
      auto status = Info::read_field(i, element, out);
      if (!status.ok()) return fail(src.locate(std::move(status).error()));
    }
    KAVRIN_TRY(src.end_array());
    return out;
  }
};

}  // namespace kavrin_model::json
