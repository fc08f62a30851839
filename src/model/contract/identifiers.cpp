/*
 * Instantiates the FormText members for the four id forms in this translation unit.
 */
#include "kavrin_model/contract/identifiers.hpp"

namespace kavrin_model::contract {

template class FormText<ContentIdForm>;
template class FormText<RunIdForm>;
template class FormText<MatchIdForm>;
template class FormText<ChangeIdForm>;

}  // namespace kavrin_model::contract
