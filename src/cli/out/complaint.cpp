#include <cstring>
#include <string>

#include "kavrin_cli/complaint.hpp"

namespace kavrin {

std::string_view code_of(Kind kind) {
  switch (kind) {
    case Kind::Open: return "open";
    case Kind::Usage: return "usage";
    case Kind::Failed: return "failed";
    case Kind::Aborted: return "aborted";
  }
  kavrin_model::fatal("complaint of no known kind");
}

int status_of(Kind kind) { return kind == Kind::Open ? 2 : 3; }

std::string os_error(int number) {
  char buffer[256];
  // The GNU strerror_r: gives the text, in `buffer` or a static string.
  const char* text = ::strerror_r(number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(number) + ")";
}

}  // namespace kavrin
