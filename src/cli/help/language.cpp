// The language of the help: a "--locale" argument, else the locale variables of the environment.

#include <algorithm>
#include <cstdlib>

#include "kavrin_cli/help.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin::help {
namespace {

// The value of the first "--locale" when an argument follows it.
std::optional<std::string_view> locale_argument(const std::vector<std::string>& args) {
  const auto found = std::find(args.begin(), args.end(), "--locale");
  if (found == args.end() || found + 1 == args.end()) return std::nullopt;
  return *(found + 1);
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set, UTF-8 and not empty; else empty.
std::string_view locale_environment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view text = value;
    if (!text.empty() && kavrin_model::valid_utf8(text)) return text;
  }
  return {};
}

}  // namespace

std::string language(const std::vector<std::string>& after_help_word) {
  const std::optional<std::string_view> given = locale_argument(after_help_word);
  std::string_view value = given ? *given : locale_environment();
  value = value.substr(0, value.find_first_of("-.@_"));
  std::string code(value);
  for (char& c : code) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return code;
}

}  // namespace kavrin::help
