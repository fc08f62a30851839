/*
 * Collapses repeated notes into counted groups. A message is repaired to valid UTF-8 and cut, then
 * looked up by type and cut text, and the groups are written as JSON in the order they first came.
 */
#include "note_log.hpp"

#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin_dwg {

std::string_view cut_utf16(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = kavrin_model::read_utf8(text.substr(at));
    const std::size_t width = c.code_point > 0xFFFF ? 2 : 1;
    // A pair that no longer fits is dropped whole, so a cut at 240 may yield 239 units.
    if (width > units) break;
    units -= width;
    at += c.length;
  }
  return text.substr(0, at);
}

void NoteLog::note(NoteType type, std::string_view message) {
  ++total_;
  if (type == NoteType::Error) has_error_ = true;
  std::string repaired;
  // `message` may become a view into `repaired`, which therefore has to outlive this statement.
  if (!kavrin_model::valid_utf8(message)) message = repaired = kavrin_model::lossy_utf8(message);
  const std::string_view cut = cut_utf16(message, kMessageUnits);
  key_.assign(1, static_cast<char>(type));
  key_ += cut;
  const auto found = index_.find(std::string_view(key_));
  if (found != index_.end()) {
    ++groups_[found->second].count;
    return;
  }
  // Tested after the look-up, so groups already kept go on counting when 200 exist.
  if (groups_.size() == kGroups) return;  // counted in the total only
  index_.emplace(key_, groups_.size());
  groups_.push_back({type, std::string(cut), 1});
}

void NoteLog::write_json(std::string& out) const {
  namespace json = kavrin_model::json;
  out += '[';
  for (const Group& group : groups_) {
    if (&group != groups_.data()) out += ',';
    out += "{\"type\":";
    json::write_string(out, name(group.type));
    out += ",\"message\":";
    json::write_string(out, group.message);
    out += ",\"count\":";
    json::write_u64(out, group.count);
    out += '}';
  }
  out += ']';
}

}  // namespace kavrin_dwg
