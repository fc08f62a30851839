#pragma once
// The answer of the DWG reader program ("kavrin.dwg/1") as read from its JSON text. Reading it
// checks only its form; whether it agrees with the file and with itself is the bridge's work.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/error.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dwg {

// One kind of notification that the reader's DWG library sent, and how often it came.
struct Note {
  std::string type;
  std::string message;
  std::uint64_t count = 0;

  // True for the warnings that report objects outside the drawn content.
  bool leaves_content_alone() const;

  static constexpr std::string_view json_name = "Note";
  static constexpr auto json_fields() {
    namespace json = kavrin_model::json;
    return std::tuple{json::field("type", &Note::type), json::field("message", &Note::message),
                      json::field("count", &Note::count)};
  }
};

using Groups = std::vector<std::pair<std::int32_t, std::string>>;

struct Answer {
  std::string format;
  std::string reader;
  std::string magic;
  std::string status;
  std::optional<std::string> error;  // null counts as absent
  std::optional<std::string> version;
  std::optional<std::uint64_t> entities;
  std::map<std::string, std::uint64_t> kinds;
  // "groups" taken in pairs as they are read, or none when the array is not made of such pairs:
  // a JSON integer without fraction or exponent within 32 bits, then a JSON string.
  std::optional<Groups> groups = Groups{};
  std::vector<Note> notes;
  std::uint64_t remarks = 0;

  // One JSON value with only white space around it: an object whose keys other than the
  // eleven fields are skipped and none of whose keys comes twice, or an array of the eleven
  // values in field order. "kinds", "groups" and "notes" may be left out of the object.
  static kavrin_model::Result<Answer, kavrin_model::json::Error> from_json(std::string_view text);
};

}  // namespace kavrin_io_dwg
