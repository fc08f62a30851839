/*
 * Reports a complaint on standard error, as text or as one JSON line, and gives the exit status
 * that belongs to its kind. The text is built completely before it is written under the stream's
 * lock. The status does not depend on whether anything was written.
 */
#include <cstdio>
#include <unistd.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::out {

// Chooses the form for the whole process; complain() reads it at each call.
std::atomic<bool> JSON{false};

namespace {

namespace json = kavrin_model::json;

// The text form: control characters (U+0000 to U+001F, U+007F) become \n, \r, \t or \xNN.
std::string one_line(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(message.size());
  for (const char c : message) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      // The high half comes first: 0x1b gives 1 and then b.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

std::string json_line(Kind kind, std::string_view message) {
  json::Object error;
  error.insert_or_assign("code", json::Value(std::string(code_of(kind))));
  error.insert_or_assign("message", json::Value(std::string(message)));
  error.insert_or_assign(
      "status", json::Value(json::Number::of_unsigned(static_cast<std::uint64_t>(status_of(kind)))));
  json::Object line;
  line.insert_or_assign("error", json::Value(std::move(error)));
  std::string out;
  json::write_value(out, json::Value(std::move(line)));
  out += '\n';
  return out;
}

// Standard error may be closed or failing; the complaint is then lost, the status stays.
void to_standard_error(std::string_view text) {
  ::flockfile(stderr);
  (void)write_all(STDERR_FILENO, text);
  ::funlockfile(stderr);
}

}  // namespace

int complain(Kind kind, std::string_view message, std::string_view detail) {
  std::string text;
  if (JSON) {
    // The JSON form leaves out the usage text, so wrong use without a message gets one that points
    // to the help.
    if (message.empty() && kind == Kind::Usage) message = "wrong use; kavrin --help says how";
    if (!message.empty()) text = json_line(kind, message);
  } else {
    if (!message.empty()) text = "kavrin: " + one_line(message) + "\n";
    // The detail is not escaped, so a usage text keeps its line breaks.
    if (kind == Kind::Usage) {
      text += detail;
      text += '\n';
    }
  }
  if (!text.empty()) to_standard_error(text);
  return status_of(kind);
}

}  // namespace kavrin::out
