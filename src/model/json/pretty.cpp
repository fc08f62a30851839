#include "kavrin_model/json/pretty.hpp"

#include <array>

namespace kavrin_model::json {

namespace {

// The bytes that the indenting acts on; everything between them is copied as it is.
constexpr std::array<bool, 256> kStructural = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\"{}[],:")) table[c] = true;
  return table;
}();

// The end of the string whose opening quote is at `open`: its closing quote, the first one not
// escaped (preceded by an even number of backslashes), or the end of the text.
std::size_t string_end(std::string_view text, std::size_t open) {
  std::size_t at = open;
  for (;;) {
    at = text.find('"', at + 1);
    if (at == std::string_view::npos) return text.size();
    std::size_t backslashes = 0;
    while (text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
}

}  // namespace

void append_deep_line(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(2 * depth, ' ');
}

void PrettyWriter::append(std::string_view compact) {
  std::size_t i = 0;
  if (open_ != 0 && !compact.empty()) {
    // The bracket that ended the last piece: empty when this piece closes it at once.
    const char close = open_ == '{' ? '}' : ']';
    open_ = 0;
    if (compact[0] == close) {
      out_ += close;
      i = 1;
    } else {
      ++depth_;
      new_line();
    }
  }
  while (i < compact.size()) {
    std::size_t plain = i;
    while (plain < compact.size() && !kStructural[static_cast<unsigned char>(compact[plain])]) ++plain;
    out_.append(compact.data() + i, plain - i);
    i = plain;
    if (i == compact.size()) break;
    const char c = compact[i];
    switch (c) {
      case '"': {
        const std::size_t end = string_end(compact, i);
        out_.append(compact.substr(i, end + 1 - i));
        i = end;
        break;
      }
      case '{':
      case '[': {
        out_ += c;
        if (i + 1 == compact.size()) {
          open_ = c;
          break;
        }
        const char close = c == '{' ? '}' : ']';
        if (compact[i + 1] == close) {
          out_ += close;
          ++i;
        } else {
          ++depth_;
          new_line();
        }
        break;
      }
      case '}':
      case ']':
        --depth_;
        new_line();
        out_ += c;
        break;
      case ',':
        out_ += ',';
        new_line();
        break;
      default: out_ += ": "; break;  // ':'
    }
    ++i;
  }
}

void append_pretty(std::string& out, std::string_view compact) {
  out.reserve(out.size() + compact.size() + compact.size() / 2);
  PrettyWriter writer(out);
  writer.append(compact);
}

}  // namespace kavrin_model::json
