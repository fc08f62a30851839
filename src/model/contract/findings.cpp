/*
 * Checks codes and diagnostics against the code registry. A code must be registered in the wanted
 * class, and a diagnostic must also carry the registered parameters, by name and type, with none
 * left over.
 */
#include "kavrin_model/contract/findings.hpp"

namespace kavrin_model::contract {

Result<const codes::Entry*, std::string> registered(const Code& code, codes::Class wanted) {
  const codes::Entry* entry = codes::find(code.text());
  if (entry == nullptr) return fail("unregistered code " + std::string(code.text()));
  if (entry->cls == wanted) return entry;
  std::string message(code.text());
  message += " is a ";
  message += codes::display_name(entry->cls);
  message += " code, not ";
  message += codes::display_name(wanted);
  return fail(std::move(message));
}

kavrin_model::Status<std::string> check_diagnostic(const Diagnostic& diagnostic) {
  KAVRIN_TRY_ASSIGN(entry, registered(diagnostic.code, codes::Class::Diagnostic));
  // Equal counts plus a match for each registered name rule out extra parameters too. With gap
  // given for gap_mm the counts agree and the lookup fails.
  bool exact = diagnostic.params.size() == entry->params.size();
  for (auto it = entry->params.begin(); exact && it != entry->params.end(); ++it) {
    auto param = diagnostic.params.find(it->first);
    exact = param != diagnostic.params.end() && param->second.type_name() == it->second;
  }
  if (!exact)
    return fail(std::string(diagnostic.code.text()) +
                " does not carry exactly its registered parameters");
  return Ok{};
}

}  // namespace kavrin_model::contract
