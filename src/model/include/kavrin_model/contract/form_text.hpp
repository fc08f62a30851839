#pragma once
// A text that has passed a checked conversion: the base of the contract's text types (codes,
// versions, time stamps, identifiers). Each value holds the text it was made from, unchanged.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// A text that has the shape Form::accepts checks; Form::ordered says whether values sort.
template <class Form>
class FormText {
 public:
  // The text itself when Form accepts it, else Form's refusal followed by the text in quoted
  // form. Takes the text over; allocates nothing when it accepts.
  static Result<FormText, std::string> from_text(std::string text);

  // An empty placeholder; records are default-constructed before their members are read.
  FormText() = default;

  const std::string& text() const { return text_; }

  friend bool operator==(const FormText&, const FormText&) = default;

  // Byte by byte as unsigned bytes (memcmp compares unsigned char), a proper prefix first.
  friend std::strong_ordering operator<=>(const FormText& a, const FormText& b)
    requires Form::ordered
  {
    const std::size_t common = std::min(a.text_.size(), b.text_.size());
    const int bytes = std::memcmp(a.text_.data(), b.text_.data(), common);
    if (bytes != 0) return bytes < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.text_.size() <=> b.text_.size();
  }

 private:
  explicit FormText(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

template <class Form>
Result<FormText<Form>, std::string> FormText<Form>::from_text(std::string text) {
  if (!Form::accepts(text)) return fail(std::string(Form::refusal) + json::quoted(text));
  return FormText(std::move(text));
}

}  // namespace kavrin_model::contract
