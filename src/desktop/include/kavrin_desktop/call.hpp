#pragma once
// One command call from the page, its answer, and reading its arguments.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/json/value.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_desktop {

struct Header {
  std::string name;  // lower case
  std::string value;
};

struct Call {
  std::string name;
  // Named arguments (a JSON object), or none when the call sent raw bytes in `body`.
  std::optional<kavrin_model::json::Object> arguments;
  std::string body;
  std::vector<Header> headers;

  // The value of a header by its lower-case name, or null.
  const std::string* header(std::string_view name) const;
};

struct Answer {
  enum class Kind { Json, Bytes, Failure };
  Kind kind;
  std::string body;  // JSON text, the bytes, or the failure's text

  static Answer json(const kavrin_model::json::Value& value);
  static Answer bytes(std::string bytes) { return {Kind::Bytes, std::move(bytes)}; }
  static Answer failure(std::string text) { return {Kind::Failure, std::move(text)}; }
};

// Answers a call, once.
using Reply = std::function<void(Answer)>;

// The shell's own texts: a name that no command has, a call the authority refuses.
std::string not_found_text(std::string_view command);
std::string refused_text(std::string_view command);

// Named arguments; the failure is the shell's text naming the command and the argument.
kavrin_model::Result<std::string, std::string> text_argument(const Call& call, std::string_view key);
kavrin_model::Result<bool, std::string> bool_argument(const Call& call, std::string_view key);

}  // namespace kavrin_desktop
