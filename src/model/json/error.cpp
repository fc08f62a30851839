/*
 * Words the errors: a message with its position when it has one, and the names that would have
 * been accepted in place of an unknown field or variant.
 */
#include "kavrin_model/json/error.hpp"

#include "kavrin_model/json/write.hpp"

namespace kavrin_model::json {

std::string Error::display() const {
  if (!has_position()) return message;
  std::string out = message;
  out += " at line ";
  write_u64(out, line);
  out += " column ";
  write_u64(out, column);
  return out;
}

namespace messages {

// Two names read as a or b, three as one of a, b, c, with each name in backticks. No names give an
// empty text, so both callers word that case themselves.
std::string one_of(const std::string_view* names, std::size_t count) {
  std::string out;
  if (count > 2) out += "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += count == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count) {
  std::string out = "unknown field `";
  out += key;
  out += count == 0 ? "`, there are no fields" : "`, expected " + one_of(names, count);
  return out;
}

std::string unknown_variant(std::string_view name, const std::string_view* names,
                            std::size_t count) {
  std::string out = "unknown variant `";
  out += name;
  out += count == 0 ? "`, there are no variants" : "`, expected " + one_of(names, count);
  return out;
}

}  // namespace messages
}  // namespace kavrin_model::json
