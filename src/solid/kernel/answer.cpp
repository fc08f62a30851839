// Framing of the kernel's answers.

#include <cstring>

#include "kavrin_model/json/text_reader.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_solid::kernel::wire {

namespace json = kavrin_model::json;

// The client's requests begin with these same words, so a name changed here has to change in the
// client too.
const std::array<std::string_view, 28> OPERATIONS = {
    "open",     "close",   "roots",   "children", "label",    "subs",    "edges_of",
    "valid",    "volume",  "area",    "centre",   "inertia",  "bounds",  "surface",
    "uv",       "point_on", "curve",  "range",    "point_at", "length",  "contains",
    "moved",    "mirrored", "cut",    "common",   "mesh",     "mark",    "release_since"};

// An answer is a four-byte length n, low byte first, then n bytes of JSON, then a tail of raw
// bytes. The bytes 0c 00 00 00 give n = 12, the size of {"error":17}. The tail in the result is a
// view into `bytes`, so the caller must keep that buffer alive.
Read read_answer(std::string_view bytes) {
  if (bytes.empty()) return {Unreadable{"none"}};
  if (bytes.size() < 4) return {Unreadable{"short"}};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::uint64_t n = std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 |
                          std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24;
  // Comparing with size - 4 cannot wrap, because shorter answers have already returned.
  if (n > bytes.size() - 4) return {Unreadable{"cut"}};
  json::TextReader reader(bytes.substr(4, static_cast<std::size_t>(n)));
  auto value = reader.parse_value();
  if (!value.ok()) return {Unreadable{value.error().display()}};
  // Leftover characters within the n bytes make the answer unreadable; bytes after them are the
  // tail.
  if (auto finished = reader.finish(); !finished.ok()) {
    return {Unreadable{finished.error().display()}};
  }
  const auto* object = value->as_object();
  if (object) {
    // An object with both keys counts as an error, since this test comes first.
    if (const auto* error = object->find("error")) {
      const auto* text = error->as_string();
      return {KernelError{text ? *text : std::string("failed")}};
    }
    if (const auto* ok = object->find("ok")) {
      return {Answer{*ok, bytes.substr(4 + static_cast<std::size_t>(n))}};
    }
  }
  return {Unreadable{"neither ok nor error"}};
}

namespace {

// Shifting writes the length low byte first on every host, as read_answer expects.
std::string framed(std::string_view json_text, std::string_view tail) {
  const auto n = static_cast<std::uint32_t>(json_text.size());
  std::string out;
  out.reserve(4 + json_text.size() + tail.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i) & 0xff));
  out.append(json_text);
  out.append(tail);
  return out;
}

}  // namespace

// `value_json` is pasted in unescaped, so it must already be JSON text.
std::string ok_answer(std::string_view value_json, std::string_view tail) {
  std::string text = "{\"ok\":";
  text.append(value_json);
  text.push_back('}');
  return framed(text, tail);
}

std::string error_answer(std::string_view text) {
  std::string json_text = "{\"error\":";
  json::write_string(json_text, text);
  json_text.push_back('}');
  return framed(json_text, {});
}

}  // namespace kavrin_solid::kernel::wire
