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

// The same indented form written piece by piece, for a document too large to hold as compact
// text too: the pieces given to `append` in turn make the compact text, and each ends between
// two tokens. A document that ends with an open bracket lacks its close and is not whole.
class PrettyWriter {
 public:
  explicit PrettyWriter(std::string& out) : out_(out) {}
  void append(std::string_view compact);

 private:
  void new_line();

  std::string& out_;
  std::size_t depth_ = 0;
  char open_ = 0;  // a '{' or '[' that ended the last piece, its line not yet begun
};

template <class T>
std::string to_pretty_text(const T& value) {
  std::string out;
  append_pretty(out, to_text(value));
  return out;
}

}  // namespace kavrin_model::json
