/*
 * Accepts a currency only as exactly three bytes from A to Z; lower case is refused, not
 * converted.
 */
#include "kavrin_model/contract/currency.hpp"

namespace kavrin_model::contract {

bool CurrencyForm::accepts(std::string_view text) {
  if (text.size() != 3) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

template class FormText<CurrencyForm>;

}  // namespace kavrin_model::contract
