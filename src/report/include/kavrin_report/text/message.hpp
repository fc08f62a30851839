#pragma once
// Report texts: a catalogue text formatted with named parameters, and numbers written in the
// manner of the report's language. Everything the reports write in words passes through here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin_report::text {

// The value of one parameter: a number or a text.
class Arg {
 public:
  Arg(double number) : value_(number) {}
  Arg(int number) : value_(static_cast<double>(number)) {}
  Arg(std::size_t number) : value_(static_cast<double>(number)) {}
  Arg(std::string text) : value_(std::move(text)) {}
  Arg(std::string_view text) : value_(std::string(text)) {}
  Arg(const char* text) : value_(std::string(text)) {}

  const double* number() const { return std::get_if<double>(&value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  bool operator==(const Arg&) const = default;

 private:
  std::variant<double, std::string> value_;
};

struct Param {
  std::string name;
  Arg value;
};

// Parameters in any order; a lookup takes the first one of the wanted name.
using Params = std::vector<Param>;

struct TextError {
  enum class Kind { NoMessage, MissingParameter, Syntax };
  Kind kind = Kind::Syntax;
  std::string text;  // the key, the parameter name, or the text whose syntax is broken

  static TextError no_message(std::string_view key) { return {Kind::NoMessage, std::string(key)}; }
  static TextError missing(std::string_view name) {
    return {Kind::MissingParameter, std::string(name)};
  }
  static TextError syntax(std::string_view text) { return {Kind::Syntax, std::string(text)}; }

  // The kind and the carried text as a quoted literal: NoMessage("report.title"). Quotes,
  // backslashes and control characters are escaped, so it stays on one line.
  std::string display() const;
  bool operator==(const TextError&) const = default;
};

template <class T>
using TextResult = kavrin_model::Result<T, TextError>;

// The text of `key` in the catalogue of `locale`, else in English, formatted with the locale's
// numbers and plural rules.
TextResult<std::string> message(std::string_view locale, std::string_view key,
                                const Params& params = {});

// `value` with at most `decimals` fraction digits (40 at most), rounded half up on its exact
// binary expansion, trailing zeros dropped, in the locale's separators and grouping. A value
// that is not finite is written "inf", "-inf" or "NaN".
std::string number(std::string_view locale, int decimals, double value);

enum class Plural { One, Few, Many, Other };
std::string_view plural_name(Plural category);
// The plural category of `value` in the language of catalogue index `locale_index`.
Plural plural_category(std::size_t locale_index, double value);

// The formatting context of one message: the language and the parameters.
class Parser {
 public:
  // Plural branches nest at most this deep.
  static constexpr int max_depth = 32;

  // The parameters are borrowed for the parser's life, so a temporary list is refused.
  Parser(std::string_view locale, const Params& params);
  Parser(std::string_view locale, Params&& params) = delete;

  struct Formatted {
    std::string text;
    std::size_t end = 0;  // inside a branch: the position of the brace that closed it
  };
  // Formats `text` at top level (no plural number) or as a plural branch whose "#" is the
  // plural's number.
  TextResult<Formatted> run(std::string_view text, std::optional<double> branch_number = {});

 private:
  // Formats `text`; inside a branch, "#" is written as `hash`.
  TextResult<Formatted> run_text(std::string_view text, const std::string* hash);
  const Arg* find(std::string_view name) const;
  TextResult<std::size_t> plural(std::string_view text, std::size_t start, double value,
                                 std::string& out);

  std::size_t locale_;
  const Params& params_;
  int depth_ = 0;
};

}  // namespace kavrin_report::text
