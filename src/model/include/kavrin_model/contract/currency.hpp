#pragma once
// The three-letter currency of a cost profile and of a cost estimate.

#include <string_view>

#include "kavrin_model/contract/form_text.hpp"

namespace kavrin_model::contract {

// Exactly three bytes A to Z; nothing is trimmed or folded.
struct CurrencyForm {
  static constexpr bool ordered = false;
  static constexpr std::string_view refusal = "not a currency: ";
  static bool accepts(std::string_view text);
};

extern template class FormText<CurrencyForm>;
using Currency = FormText<CurrencyForm>;

}  // namespace kavrin_model::contract
