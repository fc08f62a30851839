/*
 * Reads typed arguments out of a command call and words the errors and answers that go back.
 * text_argument and bool_argument both fetch the value through named, then check its type, so an
 * absent argument and a mistyped one give different messages.
 */
#include "kavrin_desktop/call.hpp"

namespace kavrin_desktop {
namespace {

using kavrin_model::json::Value;

// On success the pointer is never null, so callers dereference it without a check. A call without
// named arguments fails before the lookup.
kavrin_model::Result<const Value*, std::string> named(const Call& call, std::string_view key) {
  const std::string where = "command " + call.name + ": argument " + std::string(key);
  if (!call.arguments) return kavrin_model::fail(where + " must be named, but the call sent raw bytes");
  const Value* value = call.arguments->find(key);
  if (!value) return kavrin_model::fail(where + " is missing");
  return value;
}

std::string mistyped(const Call& call, std::string_view key, std::string_view expected, const Value& value) {
  return "command " + call.name + ": argument " + std::string(key) + " must be " +
         std::string(expected) + ", not " + kavrin_model::json::describe(value);
}

}  // namespace

// Names are compared exactly, case included, and the first match wins. The pointer leads into this
// call's own headers, so it must not outlive them.
const std::string* Call::header(std::string_view name) const {
  for (const Header& header : headers)
    if (header.name == name) return &header.value;
  return nullptr;
}

Answer Answer::json(const Value& value) {
  std::string text;
  kavrin_model::json::write_value(text, value);
  return {Kind::Json, std::move(text)};
}

std::string not_found_text(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

std::string refused_text(std::string_view command) {
  return "command " + std::string(command) + " not allowed";
}

// Nothing is converted: a number is refused, not turned into text. The string is returned as a
// copy.
kavrin_model::Result<std::string, std::string> text_argument(const Call& call, std::string_view key) {
  auto value = named(call, key);
  if (!value) return kavrin_model::fail(std::move(value).error());
  if (const std::string* text = value.value()->as_string()) return *text;
  return kavrin_model::fail(mistyped(call, key, "a string", *value.value()));
}

kavrin_model::Result<bool, std::string> bool_argument(const Call& call, std::string_view key) {
  auto value = named(call, key);
  if (!value) return kavrin_model::fail(std::move(value).error());
  // Tests the pointer, not the flag, so false is returned as a valid value.
  if (const bool* flag = value.value()->as_bool()) return *flag;
  return kavrin_model::fail(mistyped(call, key, "a boolean", *value.value()));
}

}  // namespace kavrin_desktop
