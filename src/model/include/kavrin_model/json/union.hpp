#pragma once
// Unions in JSON: a record type that holds one of several alternatives in a std::variant member
// named `variant`.
//
// An internally tagged union names its alternative with a tag member:
//
//   struct Shape {
//     struct Circle {
//       double r = 0;
//       static constexpr std::string_view json_tag_value = "circle";
//       static constexpr std::string_view json_name = "Shape::Circle";
//       static constexpr std::string_view json_kind = "struct variant";
//       static constexpr auto json_fields() { return std::tuple{json::field("r", &Circle::r)}; }
//     };
//     struct Blank {  // no fields
//       static constexpr std::string_view json_tag_value = "blank";
//     };
//     std::variant<Circle, Blank> variant;
//     static constexpr std::string_view json_name = "Shape";
//     static constexpr std::string_view json_tag = "kind";
//   };
//
// It is written {"kind":"circle","r":1.0}. Reading takes an object or an array. In an object the
// tag may stand anywhere: its value is read at once (a string naming an alternative), every other
// member is held back whole, in document order, and at the end of the object the alternative's
// record is read from the held members; its errors are placed after the object. An array holds
// the tag and then the record's fields in their order. An alternative without fields ignores the
// other members of an object and takes an array of the tag alone.
//
// An untagged union (`static constexpr bool json_untagged = true`, no tag) is written as its
// alternative. Reading holds the value back whole and tries the alternatives in order on it; a
// record alternative matches only an object. When none matches, the reading fails with "data did
// not match any variant of untagged enum {json_name}", placed after the value.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::json {

template <class T>
concept TaggedUnion = requires(const T& t) {
  { T::json_name } -> std::convertible_to<std::string_view>;
  { T::json_tag } -> std::convertible_to<std::string_view>;
  t.variant;
};

template <class T>
concept UntaggedUnion = T::json_untagged && requires(const T& t) {
  { T::json_name } -> std::convertible_to<std::string_view>;
  t.variant;
};

namespace detail {

// The value at the source, taken whole: parsed in document order from text, copied from a value.
inline Result<Value, Error> hold(TextReader& src) { return src.parse_buffered(); }
inline Result<Value, Error> hold(ValueReader& src) { return src.value(); }

template <class V>
struct Tags;
template <class... A>
struct Tags<std::variant<A...>> {
  static constexpr std::array<std::string_view, sizeof...(A)> names{A::json_tag_value...};
};

// Reads alternative I of V from the members or elements after the tag, as a buffered reader
// gives them.
template <class V, std::size_t I>
Result<V, Error> read_alternative(ValueReader& reader) {
  using A = std::variant_alternative_t<I, V>;
  if constexpr (Record<A>) {
    KAVRIN_TRY_ASSIGN(alternative, Codec<A>::read(reader));
    return V(std::in_place_index<I>, std::move(alternative));
  } else {
    if (reader.shape() == Shape::Array) KAVRIN_TRY(reader.end_array());
    return V(std::in_place_index<I>);
  }
}

template <class V>
Result<V, Error> read_alternative(std::size_t index, ValueReader reader) {
  Result<V, Error> out = fail(Error{});
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((index == I ? (out = read_alternative<V, I>(reader), true) : false) || ...);
  }(std::make_index_sequence<std::variant_size_v<V>>());
  return out;
}

std::string tagged_expected(std::string_view name);
std::string untagged_mismatch(std::string_view name);

}  // namespace detail

template <TaggedUnion T>
struct Codec<T> {
  using V = decltype(T::variant);
  static constexpr auto& tags = detail::Tags<V>::names;

  template <class Src>
  static Result<T, Error> read(Src& src) {
    switch (src.shape()) {
      case Shape::Object: return read_object(src);
      case Shape::Array: return read_array(src);
      case Shape::Other: break;
    }
    return fail(src.invalid_type(detail::tagged_expected(T::json_name)));
  }

  static void write(std::string& out, const T& v) {
    out += '{';
    write_string(out, T::json_tag);
    out += ':';
    std::visit(
        [&](const auto& alternative) {
          using A = std::decay_t<decltype(alternative)>;
          write_string(out, A::json_tag_value);
          if constexpr (Record<A>) {
            bool first = false;
            Codec<A>::write_members(out, alternative, first);
          }
        },
        v.variant);
    out += '}';
  }

  static Value to_value(const T& v) {
    std::vector<Member> members;
    std::visit(
        [&](const auto& alternative) {
          using A = std::decay_t<decltype(alternative)>;
          members.push_back(
              Member{std::string(T::json_tag), Value(std::string(A::json_tag_value))});
          if constexpr (Record<A>) Codec<A>::add_members(members, alternative);
        },
        v.variant);
    return Value(Object::from_members(std::move(members)));
  }

 private:
  template <class Src>
  static Result<std::size_t, Error> read_tag(Src& src) {
    KAVRIN_TRY_ASSIGN(name, src.read_string("variant identifier"));
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == name) return i;
    }
    return fail(src.locate(Error{messages::unknown_variant(name, tags.data(), tags.size())}));
  }

  static Error missing_tag() { return Error{"missing field `" + std::string(T::json_tag) + "`"}; }

  template <class Src>
  static Result<T, Error> read_object(Src& src) {
    KAVRIN_TRY(src.enter_object());
    std::optional<std::size_t> tag;
    std::vector<Member> held;
    for (bool first = true;; first = false) {
      KAVRIN_TRY_ASSIGN(key, src.next_key(first));
      if (!key) break;
      const bool is_tag = *key == T::json_tag;
      if (is_tag && tag) {
        return fail(src.locate(Error{"duplicate field `" + std::string(T::json_tag) + "`"}));
      }
      std::string name = is_tag ? std::string() : std::string(*key);
      KAVRIN_TRY(src.colon());
      auto&& member = src.member();
      if (is_tag) {
        KAVRIN_TRY_ASSIGN(index, read_tag(member));
        tag = index;
      } else {
        KAVRIN_TRY_ASSIGN(value, detail::hold(member));
        held.push_back(Member{std::move(name), std::move(value)});
      }
    }
    if (!tag) return fail(src.locate(missing_tag()));
    return read_held(src, *tag, Value(Object::in_document_order(std::move(held))));
  }

  // A parsed value holds nothing back: the alternative reads the object itself, past the tag.
  static Result<T, Error> read_object(ValueReader& src) {
    std::optional<std::size_t> tag;
    const Member* tag_member = nullptr;
    for (const Member& member : *src.value().as_object()) {
      if (member.key != T::json_tag) continue;
      if (tag) return fail(Error{"duplicate field `" + std::string(T::json_tag) + "`"});
      ValueReader value(member.value);
      KAVRIN_TRY_ASSIGN(index, read_tag(value));
      tag = index;
      tag_member = &member;
    }
    if (!tag) return fail(missing_tag());
    return read_past_tag(*tag, ValueReader::buffered_past_tag(src.value(), tag_member));
  }

  template <class Src>
  static Result<T, Error> read_array(Src& src) {
    KAVRIN_TRY(src.enter_array());
    KAVRIN_TRY_ASSIGN(tagged, src.next_element(true));
    if (!tagged) return fail(src.locate(missing_tag()));
    auto&& first = src.element();
    KAVRIN_TRY_ASSIGN(index, read_tag(first));
    Array held;
    while (true) {
      KAVRIN_TRY_ASSIGN(more, src.next_element(false));
      if (!more) break;
      auto&& element = src.element();
      KAVRIN_TRY_ASSIGN(value, detail::hold(element));
      held.push_back(std::move(value));
    }
    return read_held(src, index, Value(std::move(held)));
  }

  static Result<T, Error> read_array(ValueReader& src) {
    const Array& items = *src.value().as_array();
    if (items.empty()) return fail(missing_tag());
    ValueReader first(items.front());
    KAVRIN_TRY_ASSIGN(index, read_tag(first));
    return read_past_tag(index, ValueReader::buffered_past_tag(src.value(), nullptr));
  }

  template <class Src>
  static Result<T, Error> read_held(Src& src, std::size_t index, const Value& held) {
    auto out = read_past_tag(index, ValueReader::buffered(held));
    if (!out.ok()) return fail(src.locate(std::move(out).error()));
    return out;
  }

  static Result<T, Error> read_past_tag(std::size_t index, ValueReader reader) {
    KAVRIN_TRY_ASSIGN(alternative, detail::read_alternative<V>(index, std::move(reader)));
    T out{};
    out.variant = std::move(alternative);
    return out;
  }
};

template <UntaggedUnion T>
struct Codec<T> {
  using V = decltype(T::variant);

  static Result<T, Error> read(TextReader& src) {
    KAVRIN_TRY_ASSIGN(held, src.parse_buffered());
    auto value = match(held);
    if (!value.ok()) return fail(src.locate(std::move(value).error()));
    return value;
  }
  static Result<T, Error> read(ValueReader& src) { return match(src.value()); }

  static void write(std::string& out, const T& v) {
    std::visit(
        [&](const auto& alternative) {
          Codec<std::decay_t<decltype(alternative)>>::write(out, alternative);
        },
        v.variant);
  }
  static Value to_value(const T& v) {
    return std::visit(
        [](const auto& alternative) {
          return Codec<std::decay_t<decltype(alternative)>>::to_value(alternative);
        },
        v.variant);
  }

 private:
  static Result<T, Error> match(const Value& held) {
    std::optional<T> out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)(try_alternative<I>(held, out) || ...);
    }(std::make_index_sequence<std::variant_size_v<V>>());
    if (!out) return fail(Error{detail::untagged_mismatch(T::json_name)});
    return std::move(*out);
  }

  template <std::size_t I>
  static bool try_alternative(const Value& held, std::optional<T>& out) {
    using A = std::variant_alternative_t<I, V>;
    if constexpr (Record<A>) {
      if (held.as_object() == nullptr) return false;
    }
    ValueReader reader = ValueReader::buffered(held);
    auto alternative = Codec<A>::read(reader);
    if (!alternative.ok()) return false;
    out.emplace();
    out->variant.template emplace<I>(std::move(alternative).value());
    return true;
  }
};

}  // namespace kavrin_model::json
