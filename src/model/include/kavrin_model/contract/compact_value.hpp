#pragma once
// A Value in 16 bytes, as a result's millions of changes hold theirs: a number or truth value in
// the value itself, a text on the heap. It reads, writes and compares as the Value it holds.

#include <cstdint>
#include <string>

#include "kavrin_model/contract/values.hpp"

namespace kavrin_model::contract {

class CompactValue {
 public:
  CompactValue() noexcept : state_(State::Truth) {}  // Value{}: a known false
  CompactValue(const Value& value);                   // NOLINT: holds any Value as it is
  CompactValue(Value&& value);                        // NOLINT
  CompactValue(const CompactValue& other);
  CompactValue(CompactValue&& other) noexcept : state_(other.state_) {
    word_ = other.word_;
    other.state_ = State::Truth;
    other.word_.truth = false;
  }
  CompactValue& operator=(CompactValue other) noexcept {
    std::swap(state_, other.state_);
    std::swap(word_, other.word_);
    return *this;
  }
  ~CompactValue() {
    if (state_ == State::Text) delete word_.text;
  }

  Value value() const;
  operator Value() const { return value(); }  // NOLINT: reads as the Value it holds

  bool known() const { return state_ <= State::Text; }
  bool unknown() const { return state_ == State::Unknown; }
  bool empty() const { return state_ == State::Empty; }
  // The known truth value, number or text; null when the value holds none.
  const bool* truth() const { return state_ == State::Truth ? &word_.truth : nullptr; }
  const double* number() const { return state_ == State::Number ? &word_.number : nullptr; }
  const std::string* text() const { return state_ == State::Text ? word_.text : nullptr; }

  using json_as = Value;
  Value json_form() const { return value(); }

  // As Values compare: a number that is not a number equals nothing.
  friend bool operator==(const CompactValue& a, const CompactValue& b);
  friend bool operator==(const CompactValue& a, const Value& b) { return a.value() == b; }

 private:
  enum class State : std::uint8_t { Truth, Number, Text, Unknown, Empty };  // known ones first
  union Word {
    bool truth;
    double number;
    std::string* text;  // owned
  };

  void hold(const Scalar& scalar);

  Word word_{.truth = false};
  State state_;
};

}  // namespace kavrin_model::contract
