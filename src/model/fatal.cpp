#include <cstdio>
#include <cstdlib>

#include "kavrin_model/result.hpp"

namespace kavrin_model {

void fatal(std::string_view text) {
  std::fprintf(stderr, "kavrin: internal error: %.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace kavrin_model
