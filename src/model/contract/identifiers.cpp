#include "kavrin_model/contract/identifiers.hpp"

#include "kavrin_model/ids.hpp"
#include "kavrin_model/json/quoted.hpp"

namespace kavrin_model::contract {

template <class Kind>
Result<Identifier<Kind>, std::string> Identifier<Kind>::from_text(std::string text) {
  if (!ids::is_id(text, Kind::letter)) return fail(std::string(Kind::refusal) + json::quoted(text));
  return Identifier(std::move(text));
}

template class Identifier<ContentIdKind>;
template class Identifier<RunIdKind>;
template class Identifier<MatchIdKind>;
template class Identifier<ChangeIdKind>;

}  // namespace kavrin_model::contract
