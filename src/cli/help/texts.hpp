#pragma once
// The long help texts, one function per language, each ending with a line feed.

#include <string_view>

namespace kavrin::help {

std::string_view help_en();
std::string_view help_de();
std::string_view help_fr();
std::string_view help_it();
std::string_view help_es();
std::string_view help_pl();

}  // namespace kavrin::help
