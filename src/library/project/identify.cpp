/*
 * Compares a delivery with one side of a project, first by the content identifier of the whole and
 * then file by file, and renders the outcome as JSON. Paths must match byte for byte, so a renamed
 * file shows up as one missing and one added.
 */
#include <map>

#include "kavrin_library/project.hpp"
#include "kavrin_model/ids.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin_library::project {

Identity identify(const Project& project, Side side, const Package& delivery) {
  // A project without side A leaves source null; nothing is listed then, and every delivered file
  // counts as added.
  const Source* source = side == Side::B ? &project.b : project.a ? &*project.a : nullptr;
  if (source && delivery.content_id().text() == source->content_id) return Identity{true, {}, {}, {}};
  // A path listed twice counts with its later content identifier.
  std::map<std::string_view, std::string_view> listed;
  if (source) {
    for (const SourceFile& file : source->files) listed.insert_or_assign(file.path, file.content_id);
  }
  Identity out;
  for (const auto& [name, bytes] : delivery.files()) {
    const auto found = listed.find(name);
    if (found == listed.end()) out.added.push_back(name);
    else if (kavrin_model::ids::content_id(bytes) != found->second) out.changed.push_back(name);
  }
  // Walks the sorted map, so missing paths come out once each and in byte order.
  for (const auto& [name, id] : listed) {
    if (!delivery.files().contains(name)) out.missing.emplace_back(name);
  }
  return out;
}

std::string Identity::to_json() const {
  if (same) return "\"same\"";
  std::string out = "{\"different\":{";
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"changed", &changed}, {"missing", &missing}, {"added", &added}};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) out += ',';
    json::write_string(out, lists[i].first);
    out += ":[";
    for (std::size_t j = 0; j < lists[i].second->size(); ++j) {
      if (j > 0) out += ',';
      json::write_string(out, (*lists[i].second)[j]);
    }
    out += ']';
  }
  return out + "}}";
}

}  // namespace kavrin_library::project
