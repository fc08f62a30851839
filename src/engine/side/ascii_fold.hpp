#pragma once
// The form in which names are compared without ASCII case.

#include <string>
#include <string_view>

namespace kavrin_engine {

inline std::string ascii_folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace kavrin_engine
