/*
 * Parses a literal into a contract code and ends the program through fatal when the text is not
 * accepted.
 */
#include "kavrin_engine/findings/code.hpp"

#include <string>

namespace kavrin_engine {

kavrin_model::contract::Code code(std::string_view literal) {
  auto made = kavrin_model::contract::Code::from_text(std::string(literal));
  if (!made) kavrin_model::fatal("codes are literals from the registry");
  return std::move(made).value();
}

}  // namespace kavrin_engine
