#pragma once
// The indented form of the result document.

#include <string>
#include <string_view>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::json {

// Appends `compact` (text as the compact writers make it: no white space outside strings)
// indented: a line per member or element, two spaces per level, ": " after keys, empty objects
// and arrays as {} and [], no line feed at the end.
void append_pretty(std::string& out, std::string_view compact);

template <class T>
std::string to_pretty_text(const T& value) {
  std::string out;
  append_pretty(out, to_text(value));
  return out;
}

}  // namespace kavrin_model::json
