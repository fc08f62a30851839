// The help table: the long help by language code, English when the code is none of them.

#include <array>
#include <utility>

#include "kavrin_cli/help.hpp"
#include "texts.hpp"

namespace kavrin::help {

std::string_view long_help(std::string_view language) {
  using Text = std::string_view (*)();
  static constexpr std::array<std::pair<std::string_view, Text>, 6> TABLE{{
      {"en", help_en},
      {"de", help_de},
      {"fr", help_fr},
      {"it", help_it},
      {"es", help_es},
      {"pl", help_pl},
  }};
  for (const auto& [code, text] : TABLE) {
    if (code == language) return text();
  }
  return help_en();
}

}  // namespace kavrin::help
