/*
 * Points a registered code at the registry's own key and copies other texts; the registry's map
 * must therefore outlive such pointers.
 */
#include "kavrin_model/contract/code_text.hpp"

#include "kavrin_model/codes/registry.hpp"

namespace kavrin_model::contract {

CodeText::CodeText(std::string_view text) {
  if (text.empty()) return;
  const codes::Registry& registry = codes::registry();
  const auto entry = registry.find(text);
  bits_ = entry == registry.end() ? own(text) : reinterpret_cast<std::uintptr_t>(&entry->first);
}

}  // namespace kavrin_model::contract
