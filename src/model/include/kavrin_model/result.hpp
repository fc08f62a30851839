#pragma once
// Errors as values: the engine core is built without exceptions.

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kavrin_model {

// Prints "kavrin: internal error: <text>" to standard error and aborts. Reserved for broken
// invariants; every fault of outside input travels as a Result.
[[noreturn]] void fatal(std::string_view text);

template <class E>
struct Failure {
  E error;
};

// Wraps an error so that it converts into any Result<T, E>.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return *checked_value(); }
  const T& value() const& { return *checked_value(); }
  T&& value() && { return std::move(*checked_value()); }
  T* operator->() { return checked_value(); }
  const T* operator->() const { return checked_value(); }
  T& operator*() & { return *checked_value(); }
  const T& operator*() const& { return *checked_value(); }

  const E& error() const& { return *checked_error(); }
  E&& error() && { return std::move(*checked_error()); }

 private:
  T* checked_value() {
    if (auto* v = std::get_if<0>(&state_)) return v;
    fatal("value of a failed result");
  }
  const T* checked_value() const { return const_cast<Result*>(this)->checked_value(); }
  E* checked_error() {
    if (auto* e = std::get_if<1>(&state_)) return e;
    fatal("error of a successful result");
  }
  const E* checked_error() const { return const_cast<Result*>(this)->checked_error(); }

  std::variant<T, E> state_;
};

// A result that carries nothing on success.
struct Ok {};

template <class E>
using Status = Result<Ok, E>;

}  // namespace kavrin_model

// Evaluates a Result-valued expression; on failure returns its error from the enclosing function.
#define KAVRIN_TRY(expr)                                     \
  do {                                                       \
    auto kavrin_try_result_ = (expr);                        \
    if (!kavrin_try_result_.ok())                            \
      return ::kavrin_model::fail(std::move(kavrin_try_result_).error()); \
  } while (0)

// Declares `var` from a Result-valued expression; on failure returns its error.
#define KAVRIN_TRY_ASSIGN(var, expr)                         \
  auto var##_result_ = (expr);                               \
  if (!var##_result_.ok())                                   \
    return ::kavrin_model::fail(std::move(var##_result_).error()); \
  auto var = std::move(var##_result_).value()
