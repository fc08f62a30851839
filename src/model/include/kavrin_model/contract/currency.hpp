#pragma once
// The three-letter currency of a cost profile and of a cost estimate.

#include <string>

#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

class Currency {
 public:
  // The text itself when it is exactly three bytes A to Z, else "not a currency: " followed by
  // the text in quoted form. Nothing is trimmed or folded.
  static Result<Currency, std::string> from_text(std::string text);

  // A placeholder for records read member by member: "XXX", the code for no currency, so that
  // even a default Currency holds three letters.
  Currency() : text_("XXX") {}

  const std::string& text() const { return text_; }

  friend bool operator==(const Currency&, const Currency&) = default;

 private:
  explicit Currency(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace kavrin_model::contract
