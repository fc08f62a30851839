#pragma once
// The four identifier types: each holds one checked identifier text, compared as text.

#include <string_view>

#include "kavrin_model/contract/form_text.hpp"
#include "kavrin_model/ids.hpp"

namespace kavrin_model::contract {

// A kind letter, "_" and 26 characters of a-z or 2-7.
template <char Letter>
struct IdForm {
  static constexpr bool ordered = true;
  static bool accepts(std::string_view text) { return ids::is_id(text, Letter); }
};

struct ContentIdForm : IdForm<'c'> {
  static constexpr std::string_view refusal = "not a content id: ";
};
struct RunIdForm : IdForm<'r'> {
  static constexpr std::string_view refusal = "not a run id: ";
};
struct MatchIdForm : IdForm<'m'> {
  static constexpr std::string_view refusal = "not a match id: ";
};
struct ChangeIdForm : IdForm<'f'> {
  static constexpr std::string_view refusal = "not a change id: ";
};

extern template class FormText<ContentIdForm>;
extern template class FormText<RunIdForm>;
extern template class FormText<MatchIdForm>;
extern template class FormText<ChangeIdForm>;

using ContentId = FormText<ContentIdForm>;
using RunId = FormText<RunIdForm>;
using MatchId = FormText<MatchIdForm>;
using ChangeId = FormText<ChangeIdForm>;

}  // namespace kavrin_model::contract
