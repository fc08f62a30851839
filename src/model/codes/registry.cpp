/*
 * Reads the stored document of codes on first use and answers lookups from the result. find goes
 * through registry, which calls read_registry once; an error there is passed to fatal and does not
 * reach the caller of find.
 */
#include "kavrin_model/codes/registry.hpp"

#include <utility>

#include "kavrin_model/codes/stored_document.hpp"
#include "kavrin_model/json/text_reader.hpp"

namespace kavrin_model::codes {

std::string_view display_name(Class cls) {
  switch (cls) {
    case Class::Change: return "Change";
    case Class::Diagnostic: return "Diagnostic";
    case Class::Evidence: return "Evidence";
    case Class::Confidence: return "Confidence";
  }
  fatal("display_name of an unknown code class");
}

Result<Registry, json::Error> read_registry(std::string_view text) {
  using json::Error;
  json::TextReader reader(text);
  if (reader.shape() != json::Shape::Object) {
    return fail(reader.invalid_type("struct Document"));
  }
  KAVRIN_TRY(reader.enter_object());
  // Stays empty until the key is met, which keeps a missing codes apart from one without entries.
  std::optional<Registry> codes;
  for (bool first = true;; first = false) {
    KAVRIN_TRY_ASSIGN(key, reader.next_key(first));
    if (!key) break;
    const bool is_codes = *key == "codes";
    // Checked before the value is read, so a second codes is refused without being parsed.
    if (is_codes && codes) return fail(reader.locate(Error{"duplicate field `codes`"}));
    KAVRIN_TRY(reader.colon());
    if (is_codes) {
      KAVRIN_TRY_ASSIGN(read, json::read_text_value<Registry>(reader));
      codes = std::move(read);
    } else {
      // Other keys are accepted: the value is parsed to get past it and then dropped.
      KAVRIN_TRY(reader.parse_value());
    }
  }
  // Placed right past the closing brace.
  if (!codes) return fail(reader.place(Error{"missing field `codes`"}));
  KAVRIN_TRY(reader.finish());
  return std::move(*codes);
}

const Registry& registry() {
  // Initialised by the first call, and only once even if several threads arrive together.
  static const Registry instance = [] {
    auto read = read_registry(stored_document());
    if (!read.ok()) fatal("contracts/v1/codes.json is valid: " + read.error().display());
    return std::move(read).value();
  }();
  return instance;
}

// Null for an unknown code. Otherwise the pointer leads into the shared registry, so the caller
// must not delete it.
const Entry* find(std::string_view code) {
  const Registry& all = registry();
  const auto it = all.find(code);
  return it == all.end() ? nullptr : &it->second;
}

}  // namespace kavrin_model::codes
