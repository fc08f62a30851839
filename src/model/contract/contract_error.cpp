/*
 * Checks the schema version of a JSON document before anything else in it is read, and words the
 * two ways that can fail. A text that does not parse or has no version is an invalid document; a
 * version that is present but not supported is reported with the value found.
 */
#include "kavrin_model/contract/contract_error.hpp"

#include "kavrin_model/contract/schema_version.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

std::string ContractError::display() const {
  if (kind == Kind::InvalidDocument) return "invalid document: " + text;
  std::string out = "schema version " + text + ", supported ";
  json::write_u64(out, kSchemaVersion);
  return out;
}

kavrin_model::Status<ContractError> schema_version_of(std::string_view text) {
  auto document = json::parse(text);
  if (!document.ok()) return fail(ContractError::invalid_document(document.error().display()));
  const json::Object* object = document->as_object();
  // A document that is not an object, such as [1], takes the same path as an object without the
  // key.
  const json::Value* found = object != nullptr ? object->find("schema_version") : nullptr;
  if (found == nullptr) return fail(ContractError::invalid_document("schema_version is missing"));
  if (!is_supported_schema_version(*found)) {
    std::string written;
    // Written back as JSON, so a version given as a string keeps its quotes in the message.
    json::write_value(written, *found);
    return fail(ContractError::unsupported_schema_version(std::move(written)));
  }
  return Ok{};
}

}  // namespace kavrin_model::contract
