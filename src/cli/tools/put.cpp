/*
 * Renders a JSON value compactly, re-lays that text out indented, and sends it to a file or to
 * say().
 */
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin::tools {

Done put(const std::string* out, const kavrin_model::json::Value& document) {
  std::string compact;
  kavrin_model::json::write_value(compact, document);
  std::string text;
  kavrin_model::json::append_pretty(text, compact);
  if (out) return out::write(*out, text);
  // Only said text gains this newline; a written file ends at the closing brace.
  text += '\n';
  return out::say(text);
}

}  // namespace kavrin::tools
