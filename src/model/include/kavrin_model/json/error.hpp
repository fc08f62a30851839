#pragma once
// The error of the JSON readers: a message and, for errors met in JSON text, a position.

#include <cstddef>
#include <string>

namespace kavrin_model::json {

struct Error {
  std::string message;
  std::size_t line = 0;  // counts from 1; 0 means the error has no position
  std::size_t column = 0;

  bool has_position() const { return line != 0; }
  // The message, followed by " at line L column C" when there is a position.
  std::string display() const;
  bool operator==(const Error&) const = default;
};

// Message builders shared by both readers.
namespace messages {
std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count);
std::string unknown_variant(std::string_view name, const std::string_view* names,
                            std::size_t count);
std::string one_of(const std::string_view* names, std::size_t count);
}  // namespace messages

}  // namespace kavrin_model::json
