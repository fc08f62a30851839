#include "kavrin_model/json/pretty.hpp"

namespace kavrin_model::json {
namespace {

void new_line(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(2 * depth, ' ');
}

}  // namespace

void append_pretty(std::string& out, std::string_view compact) {
  out.reserve(out.size() + compact.size() + compact.size() / 2);
  std::size_t depth = 0;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        // Copy the whole string; an escaped quote does not end it.
        std::size_t end = i + 1;
        while (end < compact.size() && compact[end] != '"') end += compact[end] == '\\' ? 2 : 1;
        out.append(compact.substr(i, end + 1 - i));
        i = end;
        break;
      }
      case '{':
      case '[': {
        out += c;
        const char close = c == '{' ? '}' : ']';
        if (i + 1 < compact.size() && compact[i + 1] == close) {
          out += close;
          ++i;
        } else {
          new_line(out, ++depth);
        }
        break;
      }
      case '}':
      case ']':
        new_line(out, --depth);
        out += c;
        break;
      case ',':
        out += ',';
        new_line(out, depth);
        break;
      case ':': out += ": "; break;
      default: out += c;
    }
  }
}

}  // namespace kavrin_model::json
