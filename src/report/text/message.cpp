/*
 * Turns a catalogue text with placeholders into a finished string for one language. message picks
 * the text by locale and key, then a Parser copies it from left to right, replacing {name}, {name,
 * number} and {name, plural, ...}. run_text and plural call each other for nested plurals, with
 * depth_ as the shared bound on that recursion. A branch's end position is relative to the
 * branch's own text, so plural has to add the offset. The first fault ends the formatting and
 * comes back as a TextError.
 */
#include "kavrin_report/text/message.hpp"

#include "kavrin_model/json/quoted.hpp"
#include "kavrin_report/text/catalogs.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_report::text {

using kavrin_model::fail;

namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::string TextError::display() const {
  std::string_view name = "Syntax";
  if (kind == Kind::NoMessage) name = "NoMessage";
  if (kind == Kind::MissingParameter) name = "MissingParameter";
  return std::string(name) + "(" + kavrin_model::json::quoted(text) + ")";
}

TextResult<std::string> message(std::string_view locale, std::string_view key,
                                const Params& params) {
  const std::size_t index = locale_index(locale);
  const std::string* text = text_of(catalogs(), index, key);
  if (!text) return fail(TextError::no_message(key));
  Parser parser(locale_codes[index], params);
  KAVRIN_TRY_ASSIGN(formatted, parser.run(*text));
  return std::move(formatted.text);
}

Parser::Parser(std::string_view locale, const Params& params)
    : locale_(locale_index(locale)), params_(params) {}

// The first parameter with the name wins, so a later duplicate is ignored; null means the name is
// absent.
const Arg* Parser::find(std::string_view name) const {
  for (const Param& param : params_) {
    if (param.name == name) return &param.value;
  }
  return nullptr;
}

TextResult<Parser::Formatted> Parser::run(std::string_view text,
                                          std::optional<double> branch_number) {
  // Without a number the text is a whole message, where # and } are literal; with one it is a
  // plural branch, where # prints that number and } ends the text.
  if (!branch_number) return run_text(text, nullptr);
  const std::string hash = number(locale_codes[locale_], 3, *branch_number);
  return run_text(text, &hash);
}

TextResult<Parser::Formatted> Parser::run_text(std::string_view text, const std::string* hash) {
  const bool branch = hash != nullptr;
  const std::string_view locale = locale_codes[locale_];
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Bytes of multi-byte characters are never braces or "#", so runs are copied whole.
    const std::size_t special = text.find_first_of("{}#", i);
    out.append(text.substr(i, special - i));
    if (special == std::string_view::npos) break;
    i = special;
    const char c = text[i];
    if (c == '#' || c == '}') {
      if (!branch) {
        out += c;
        ++i;
      } else if (c == '#') {
        out += *hash;
        ++i;
      } else {
        // The brace is not consumed: the position given back is its index, and plural steps over
        // it.
        return Formatted{std::move(out), i};
      }
      continue;
    }
    // A placeholder: name, then "}" or a kind.
    const std::size_t name_end = text.find_first_of(",}", i + 1);
    if (name_end == std::string_view::npos) return fail(TextError::syntax(text));
    const std::string_view name = kavrin_text::trim_white_space(text.substr(i + 1, name_end - i - 1));
    const Arg* arg = find(name);
    if (text[name_end] == '}') {
      if (!arg) return fail(TextError::missing(name));
      if (const std::string* value = arg->text()) {
        out += *value;
      } else {
        out += number(locale, 3, *arg->number());
      }
      i = name_end + 1;
      continue;
    }
    const std::size_t kind_end = text.find_first_of(",}", name_end + 1);
    if (kind_end == std::string_view::npos) return fail(TextError::syntax(text));
    const std::string_view kind =
        kavrin_text::trim_white_space(text.substr(name_end + 1, kind_end - name_end - 1));
    // A text argument counts as missing here. This check precedes the one on the kind, so an
    // unknown kind with a text argument reports the name rather than a syntax error.
    if (!arg || !arg->number()) return fail(TextError::missing(name));
    if (kind == "number" && text[kind_end] == '}') {
      out += number(locale, 3, *arg->number());
      i = kind_end + 1;
    } else if (kind == "plural" && text[kind_end] == ',') {
      KAVRIN_TRY_ASSIGN(next, plural(text, kind_end + 1, *arg->number(), out));
      i = next;
    } else {
      return fail(TextError::syntax(text));
    }
  }
  // A branch may only end at its }, so running out of text means it was never closed.
  if (branch) return fail(TextError::syntax(text));
  return Formatted{std::move(out), text.size()};
}

// Reads the branches of a plural from `start` (just past the kind's comma) through the closing
// brace, appends the chosen branch and answers the position after that brace. Every branch is
// formatted, so a fault in one that is not chosen still fails the message.
TextResult<std::size_t> Parser::plural(std::string_view text, std::size_t start, double value,
                                       std::string& out) {
  const std::string_view category = plural_name(plural_category(locale_, value));
  const std::string hash = number(locale_codes[locale_], 3, value);
  std::optional<std::string> chosen, fallback;
  std::size_t at = start;
  for (;;) {
    while (at < text.size() && is_ascii_space(text[at])) ++at;
    if (at == text.size()) return fail(TextError::syntax(text));
    if (text[at] == '}') break;
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) return fail(TextError::syntax(text));
    const std::string_view selector = kavrin_text::trim_white_space(text.substr(at, open - at));
    if (depth_ == max_depth) return fail(TextError::syntax(text));
    ++depth_;
    auto branch = run_text(text.substr(open + 1), &hash);
    // Restored before the error check, so that depth_ is balanced on failure too.
    --depth_;
    if (!branch.ok()) return fail(std::move(branch).error());
    // A repeated selector overwrites the earlier branch, so the last one wins. When the category
    // is itself "other", its branch lands in chosen.
    if (selector == category) {
      chosen = std::move(branch->text);
    } else if (selector == "other") {
      fallback = std::move(branch->text);
    }
    // branch->end counts from open + 1, and the last + 1 skips the branch's brace. For "one {x}
    // ..." read from 0, open is 4 and end is 1, so at becomes 7.
    at = open + 1 + branch->end + 1;
  }
  if (chosen) {
    out += *chosen;
  } else if (fallback) {
    out += *fallback;
  } else {
    return fail(TextError::syntax(text));
  }
  return at + 1;
}

}  // namespace kavrin_report::text
