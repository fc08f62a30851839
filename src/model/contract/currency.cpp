#include "kavrin_model/contract/currency.hpp"

#include "kavrin_model/json/quoted.hpp"

namespace kavrin_model::contract {

Result<Currency, std::string> Currency::from_text(std::string text) {
  bool letters = text.size() == 3;
  for (char c : text) letters = letters && c >= 'A' && c <= 'Z';
  if (!letters) return fail("not a currency: " + json::quoted(text));
  return Currency(std::move(text));
}

}  // namespace kavrin_model::contract
