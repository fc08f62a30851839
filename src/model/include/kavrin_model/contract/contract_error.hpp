#pragma once
// The error of the validating document readers (run specification, run result).

#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

struct ContractError {
  enum class Kind { UnsupportedSchemaVersion, InvalidDocument };
  Kind kind = Kind::InvalidDocument;
  // The value found under "schema_version" as compact text, or the detail of an invalid document.
  std::string text;

  static ContractError unsupported_schema_version(std::string found) {
    return {Kind::UnsupportedSchemaVersion, std::move(found)};
  }
  static ContractError invalid_document(std::string detail) {
    return {Kind::InvalidDocument, std::move(detail)};
  }
  // "schema version {found}, supported 1" or "invalid document: {detail}".
  std::string display() const;
  bool operator==(const ContractError&) const = default;
};

// The document format version every reader supports.
inline constexpr std::uint32_t kSchemaVersion = 1;

// Passes when `text` is one JSON object whose "schema_version" (its last occurrence) is the
// integer 1 written without sign, fraction or exponent.
kavrin_model::Status<ContractError> schema_version_of(std::string_view text);

}  // namespace kavrin_model::contract
