/*
 * Turns an index into text and back through the field lists its types declare, and builds the JSON
 * values of single entries and hits.
 */
#include "kavrin_library/index.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin_library::index {

std::string write(const Index& index) {
  std::string text = json::to_pretty_text(index);
  text += '\n';
  return text;
}

// An unknown field or text after the document is an error, but a missing optional reads as absent,
// so an entry can come back with neither shape nor problem.
kavrin_model::Result<Index, json::Error> read(std::string_view text) {
  return json::from_text<Index>(text);
}

json::Value to_value(const Entry& entry) { return json::to_value(entry); }

// Hit and Score declare no JSON fields, so a member added to them appears in the output only once
// it is named here.
json::Value to_value(const Hit& hit) {
  json::Object score;
  score.insert_or_assign("dimension", json::to_value(hit.score.dimension));
  score.insert_or_assign("form", json::to_value(hit.score.form));
  score.insert_or_assign("name", json::to_value(hit.score.name));
  score.insert_or_assign("process", json::to_value(hit.score.process));
  score.insert_or_assign("topology", json::to_value(hit.score.topology));
  score.insert_or_assign("total", json::to_value(hit.score.total));
  json::Object object;
  object.insert_or_assign("content_id", json::Value(hit.content_id));
  object.insert_or_assign("identical", json::Value(hit.identical));
  object.insert_or_assign("library", json::Value(hit.library));
  object.insert_or_assign("path", json::Value(hit.path));
  object.insert_or_assign("score", json::Value(std::move(score)));
  object.insert_or_assign("size_mm", json::to_value(hit.size_mm));
  return json::Value(std::move(object));
}

}  // namespace kavrin_library::index
