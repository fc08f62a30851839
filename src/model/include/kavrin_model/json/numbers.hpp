#pragma once
// Walks every 64-bit float held in a contract value: records field by field, unions through
// their alternative, optionals, lists (shared and packed ones too), fixed arrays, the values of maps and
// the values that stand-ins hold.

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::json {

template <class T, class F>
void for_each_f64(const T& value, F&& f);

namespace detail {

// Declared first, so that each finds the others whatever the nesting.
template <class T, class F>
void visit_f64(const T& value, F& f);
template <class T, class F>
void visit_f64(const std::optional<T>& value, F& f);
template <class T, class F>
void visit_f64(const std::vector<T>& value, F& f);
template <class T, std::size_t N, class F>
void visit_f64(const std::array<T, N>& value, F& f);
template <class K, class V, class L, class F>
void visit_f64(const std::map<K, V, L>& value, F& f);
template <class C, class F>
void visit_f64(const Shared<C>& value, F& f);
template <List C, class F>
void visit_f64(const C& value, F& f);

template <class T, class F>
void visit_f64(const T& value, F& f) {
  if constexpr (std::is_same_v<T, double>) {
    f(value);
  } else if constexpr (Record<T>) {
    std::apply([&](const auto&... field) { (visit_f64(value.*(field.member), f), ...); },
               T::json_fields());
  } else if constexpr (StandIn<T>) {
    visit_f64(value.json_form(), f);
  } else if constexpr (requires { value.variant.index(); }) {
    std::visit([&](const auto& alternative) { visit_f64(alternative, f); }, value.variant);
  }
}

template <class T, class F>
void visit_f64(const std::optional<T>& value, F& f) {
  if (value) visit_f64(*value, f);
}
template <class T, class F>
void visit_f64(const std::vector<T>& value, F& f) {
  for (const T& item : value) visit_f64(item, f);
}
template <class T, std::size_t N, class F>
void visit_f64(const std::array<T, N>& value, F& f) {
  for (const T& item : value) visit_f64(item, f);
}
template <class K, class V, class L, class F>
void visit_f64(const std::map<K, V, L>& value, F& f) {
  for (const auto& [key, item] : value) visit_f64(item, f);
}
template <class C, class F>
void visit_f64(const Shared<C>& value, F& f) {
  visit_f64(value.get(), f);
}
template <List C, class F>
void visit_f64(const C& value, F& f) {
  for (const auto& item : value) visit_f64(item, f);
}

}  // namespace detail

template <class T, class F>
void for_each_f64(const T& value, F&& f) {
  detail::visit_f64(value, f);
}

}  // namespace kavrin_model::json
