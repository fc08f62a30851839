#pragma once
// The usage text and the long help in six languages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin::help {

// The usage lines, without a final line feed.
std::string_view usage();

// The long help of a language code ("en", "de", "fr", "it", "es", "pl"; anything else English),
// ending with a line feed.
std::string_view long_help(std::string_view language);

// The language of "--help": a "--locale" value among the arguments after the help word, else the
// first of LC_ALL, LC_MESSAGES and LANG that is set, UTF-8 and not empty; cut before "-", ".",
// "@" or "_" and lower-cased.
std::string language(const std::vector<std::string>& after_help_word);

}  // namespace kavrin::help
