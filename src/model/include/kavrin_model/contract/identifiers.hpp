#pragma once
// The four identifier types: each holds one checked identifier text, compared as text.

#include <compare>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

template <class Kind>
class Identifier {
 public:
  // The text itself when it has the identifier form for Kind's letter, else Kind's refusal
  // followed by the text in quoted form.
  static Result<Identifier, std::string> from_text(std::string text);

  // An empty placeholder; records are default-constructed before their members are read.
  Identifier() = default;

  const std::string& text() const { return text_; }

  friend bool operator==(const Identifier&, const Identifier&) = default;
  friend auto operator<=>(const Identifier&, const Identifier&) = default;

 private:
  explicit Identifier(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

struct ContentIdKind {
  static constexpr char letter = 'c';
  static constexpr std::string_view refusal = "not a content id: ";
};
struct RunIdKind {
  static constexpr char letter = 'r';
  static constexpr std::string_view refusal = "not a run id: ";
};
struct MatchIdKind {
  static constexpr char letter = 'm';
  static constexpr std::string_view refusal = "not a match id: ";
};
struct ChangeIdKind {
  static constexpr char letter = 'f';
  static constexpr std::string_view refusal = "not a change id: ";
};

extern template class Identifier<ContentIdKind>;
extern template class Identifier<RunIdKind>;
extern template class Identifier<MatchIdKind>;
extern template class Identifier<ChangeIdKind>;

using ContentId = Identifier<ContentIdKind>;
using RunId = Identifier<RunIdKind>;
using MatchId = Identifier<MatchIdKind>;
using ChangeId = Identifier<ChangeIdKind>;

}  // namespace kavrin_model::contract
