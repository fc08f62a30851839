#pragma once
// The part of a code after its last ".": the short name tokens use.

#include <string_view>

namespace kavrin::normalized {

inline std::string_view last_segment(std::string_view code) {
  return code.substr(code.rfind('.') + 1);  // npos + 1 is 0: a code without "." stays whole
}

}  // namespace kavrin::normalized
