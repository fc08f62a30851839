/*
 * Packs a Value into one word and a state that says which member of the word is in use. Text is a
 * heap string owned by exactly one CompactValue, and value() builds the full form again.
 */
#include "kavrin_model/contract/compact_value.hpp"

#include <utility>

namespace kavrin_model::contract {

CompactValue::CompactValue(const Value& value) : CompactValue() {
  if (const auto* known = std::get_if<Value::Known>(&value.variant)) hold(known->value);
  else state_ = std::holds_alternative<Value::Unknown>(value.variant) ? State::Unknown : State::Empty;
}

CompactValue::CompactValue(Value&& value) : CompactValue() {
  auto* known = std::get_if<Value::Known>(&value.variant);
  if (auto* text = known ? std::get_if<std::string>(&known->value.variant) : nullptr) {
    // state_ changes only after new succeeds. The delegated constructor has finished by then, so a
    // throw runs the destructor, which must not find Text without a string.
    word_.text = new std::string(std::move(*text));
    state_ = State::Text;
  } else {
    *this = CompactValue(std::as_const(value));
  }
}

CompactValue::CompactValue(const CompactValue& other) : word_(other.word_), state_(other.state_) {
  // The word was copied bit for bit, so for a text both would own the same string without this.
  if (state_ == State::Text) word_.text = new std::string(*other.word_.text);
}

void CompactValue::hold(const Scalar& scalar) {
  if (const bool* truth = std::get_if<bool>(&scalar.variant)) {
    // Overwrites word_ without freeing it, so hold may only be called while no text is held.
    word_.truth = *truth;
    state_ = State::Truth;
  } else if (const double* number = std::get_if<double>(&scalar.variant)) {
    word_.number = *number;
    state_ = State::Number;
  } else {
    word_.text = new std::string(std::get<std::string>(scalar.variant));
    state_ = State::Text;
  }
}

Value CompactValue::value() const {
  switch (state_) {
    case State::Truth: return Value{Value::Known{Scalar{word_.truth}}};
    case State::Number: return Value{Value::Known{Scalar{word_.number}}};
    case State::Text: return Value{Value::Known{Scalar{*word_.text}}};
    case State::Unknown: return Value{Value::Unknown{}};
    case State::Empty: break;
  }
  return Value{Value::Empty{}};
}

bool operator==(const CompactValue& a, const CompactValue& b) {
  if (a.state_ != b.state_) return false;
  switch (a.state_) {
    case CompactValue::State::Truth: return a.word_.truth == b.word_.truth;
    // Compared as doubles: a NaN differs from itself, and 0.0 equals -0.0.
    case CompactValue::State::Number: return a.word_.number == b.word_.number;
    case CompactValue::State::Text: return *a.word_.text == *b.word_.text;
    case CompactValue::State::Unknown:
    case CompactValue::State::Empty: break;
  }
  return true;
}

}  // namespace kavrin_model::contract
