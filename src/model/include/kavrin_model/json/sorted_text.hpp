#pragma once
// The compact text of a record's generic value (keys in byte order, as to_value makes them),
// written straight from the record without building the value tree. A large record, such as
// the result of a run over thousands of positions, is written this way at a fraction of the
// time and memory.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/union.hpp"

namespace kavrin_model::json {

template <class T>
void write_sorted(std::string& out, const T& value);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Types whose codec writes the same text as the generic value it makes.
template <class T>
concept WrittenAsValue = std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, double> || std::is_same_v<T, std::uint32_t> ||
                         std::is_same_v<T, std::uint64_t> || std::is_same_v<T, Value> ||
                         Enumeration<T> || CheckedText<T>;

// Writes field I of `record` unless it is omitted; answers whether it was written.
template <class T, std::size_t I>
bool write_sorted_field(std::string& out, const T& record, bool first) {
  static constexpr auto field = std::get<I>(T::json_fields());
  if (field.omittable && is_absent(record.*(field.member))) return false;
  if (!first) out += ',';
  write_string(out, field.name);
  out += ':';
  write_sorted(out, record.*(field.member));
  return true;
}

template <class T>
void write_sorted_record(std::string& out, const T& record) {
  static constexpr auto fields = T::json_fields();
  static constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
  using Writer = bool (*)(std::string&, const T&, bool);
  static constexpr auto writers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Writer, count>{&write_sorted_field<T, I>...};
  }(std::make_index_sequence<count>{});
  // The fields in key order, as the generic value's object sorts them.
  static const auto order = []<std::size_t... I>(std::index_sequence<I...>) {
    const std::array<std::string_view, count> names{std::get<I>(fields).name...};
    std::array<std::size_t, count> sorted{I...};
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    return sorted;
  }(std::make_index_sequence<count>{});
  out += '{';
  bool first = true;
  for (const std::size_t at : order) {
    if (writers[at](out, record, first)) first = false;
  }
  out += '}';
}

}  // namespace detail

// Appends what write_value(out, to_value(value)) appends.
template <class T>
void write_sorted(std::string& out, const T& value) {
  if constexpr (detail::IsVector<T>::value) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ',';
      write_sorted(out, value[i]);
    }
    out += ']';
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value) write_sorted(out, *value);
    else out += "null";
  } else if constexpr (detail::WrittenAsValue<T>) {
    Codec<T>::write(out, value);
  } else if constexpr (Record<T> && !TaggedUnion<T> && !UntaggedUnion<T>) {
    detail::write_sorted_record(out, value);
  } else {
    write_value(out, Codec<T>::to_value(value));
  }
}

template <class T>
std::string to_sorted_text(const T& value) {
  std::string out;
  write_sorted(out, value);
  return out;
}

}  // namespace kavrin_model::json
