#pragma once
// The small checked text types of the contract (codes, versions, UTC time stamps) and the
// capability manifest. A list of codes is a plain std::vector<Code>.

#include <map>
#include <string_view>

#include "kavrin_model/contract/code_text.hpp"
#include "kavrin_model/contract/form_text.hpp"

namespace kavrin_model::contract {

// Two or more "."-separated segments, each [a-z][a-z0-9_]*.
struct CodeForm {
  using Storage = CodeText;
  static constexpr bool ordered = true;
  static constexpr std::string_view refusal = "not a code: ";
  static bool accepts(std::string_view text);
};

// Exactly three "."-separated parts of one or more ASCII digits each.
struct VersionForm {
  static constexpr bool ordered = false;
  static constexpr std::string_view refusal = "not a version: ";
  static bool accepts(std::string_view text);
};

// YYYY-MM-DDTHH:MM:SS (digits unchecked for range), anything, then a final "Z".
struct UtcTimeForm {
  static constexpr bool ordered = false;
  static constexpr std::string_view refusal = "not a UTC timestamp: ";
  static bool accepts(std::string_view text);
};

extern template class FormText<CodeForm>;
extern template class FormText<VersionForm>;
extern template class FormText<UtcTimeForm>;

using Code = FormText<CodeForm>;
using Version = FormText<VersionForm>;
using UtcTime = FormText<UtcTimeForm>;

// Which reading capabilities a run had; sorted by code, each code once.
using CapabilityManifest = std::map<Code, bool>;

}  // namespace kavrin_model::contract
