/*
 * Packs and unpacks the heads of requests and answers, parses the JSON call and maps operation
 * names to function names. Every head integer passes through put or get, low byte first, so a
 * writer and its reader must agree on field order and widths. The readers return nullopt on short
 * or out-of-range input. For a request, read_head comes first, and the json_size bytes after the
 * head then go to read_call.
 */
#include "kavrin_occt/frame.hpp"

#include <array>
#include <utility>

#include "kavrin_model/json/text_reader.hpp"

namespace kavrin_occt::frame {

namespace {

// Keeps only the low `bytes` bytes: put(out, 258, 4) appends 02 01 00 00.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

// Starts at the highest byte, so each shift makes room for the next lower one: 02 01 00 00 gives
// 258. The caller must have checked that at + size lies within `bytes`.
std::uint64_t get(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Without the unsigned cast a byte such as 0x80 could be sign-extended over the higher bits.
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::string write_head(const Head& head) {
  std::string out;
  put(out, head.json_size, 4);
  put(out, head.payload_size, 8);
  put(out, head.seconds, 4);
  put(out, head.next_shape, 4);
  put(out, head.next_document, 4);
  return out;
}

std::optional<Head> read_head(std::string_view bytes) {
  if (bytes.size() < REQUEST_HEAD) return std::nullopt;
  Head head;
  // Each offset is the sum of the widths before it in write_head: 0, 4, 12, 16, 20.
  head.json_size = static_cast<std::uint32_t>(get(bytes, 0, 4));
  head.payload_size = get(bytes, 4, 8);
  head.seconds = static_cast<std::uint32_t>(get(bytes, 12, 4));
  head.next_shape = static_cast<std::uint32_t>(get(bytes, 16, 4));
  head.next_document = static_cast<std::uint32_t>(get(bytes, 20, 4));
  if (head.json_size == 0 || head.json_size > MAX_JSON || head.payload_size > MAX_PAYLOAD) {
    return std::nullopt;
  }
  return head;
}

std::string write_answer_head(std::uint64_t size) {
  std::string out;
  put(out, size, 8);
  return out;
}

std::optional<std::uint64_t> read_answer_head(std::string_view bytes) {
  if (bytes.size() < ANSWER_HEAD) return std::nullopt;
  const std::uint64_t size = get(bytes, 0, 8);
  if (size > MAX_ANSWER) return std::nullopt;
  return size;
}

std::optional<Call> read_call(std::string_view json_text) {
  kavrin_model::json::TextReader reader(json_text);
  auto value = reader.parse_value();
  if (!value.ok() || !reader.finish().ok()) return std::nullopt;
  auto* list = value->as_array();
  // The first element must be a string: ["label",1,2] gives the operation label and two arguments.
  if (!list || list->empty() || !(*list)[0].as_string()) return std::nullopt;
  Call call;
  call.operation = *(*list)[0].as_string();
  call.arguments.assign(std::make_move_iterator(list->begin() + 1),
                        std::make_move_iterator(list->end()));
  return call;
}

std::string_view facade(std::string_view operation) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 27> NAMES = {{
      {"open", "xcaf_import_step"},      {"close", "xcaf_close"},
      {"roots", "xcaf_get_root_labels"}, {"children", "xcaf_get_child_labels"},
      {"label", "xcaf_get_label_info"},  {"subs", "get_sub_shapes"},
      {"edges_of", "sub_shapes_indexed"}, {"valid", "is_valid"},
      {"volume", "get_volume"},          {"area", "get_surface_area"},
      {"centre", "get_center_of_mass"},  {"inertia", "get_inertia"},
      {"bounds", "get_bounding_box"},    {"surface", "surface_data"},
      {"uv", "uv_bounds"},               {"point_on", "point_on_surface"},
      {"curve", "curve_data"},           {"range", "curve_data"},
      {"point_at", "curve_point_at_param"}, {"length", "curve_length"},
      {"contains", "contains_point"},    {"moved", "transform"},
      {"mirrored", "mirror"},            {"cut", "cut"},
      {"common", "common"},              {"mesh", "mesh_shape"},
      {"mark", "checkpoint"},
  }};
  for (const auto& [name, function] : NAMES) {
    if (name == operation) return function;
  }
  // This view is the caller's own text, so it must not outlive `operation`; a match returns static
  // text.
  return operation;  // release_since and anything else
}

}  // namespace kavrin_occt::frame
