// The general operations of the core module: {"op": name, …fields} in, the operation's answer
// out; an operation's binary output replaces the last output.

#include <string_view>

#include "fields.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/state.hpp"
#include "kavrin_wasm/template.hpp"

namespace kavrin_wasm {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;
using kavrin_model::fail;

// An operation can be reached through call() only if it is listed here. Each handler returns
// either its answer or a complete refusal text, so call() needs no knowledge of the operation
// itself.
const ModuleState::Operation ModuleState::kOperations[] = {
    {"tool.facts", &ModuleState::tool_facts},
    {"tool.view", &ModuleState::tool_view},
    {"tool.version", &ModuleState::tool_version},
    {"tool.duplicates", &ModuleState::tool_duplicates},
    {"project.open", &ModuleState::project_open},
    {"project.save", &ModuleState::project_save},
    {"project.identify", &ModuleState::project_identify},
    {"project.merge", &ModuleState::project_merge},
    {"review.merge", &ModuleState::review_merge},
    {"library.index", &ModuleState::library_index},
    {"library.describe", &ModuleState::library_describe},
    {"library.search", &ModuleState::library_search},
    {"template.make", &ModuleState::make_template},
    {"template.apply", &ModuleState::apply_template},
    {"model.scene", &ModuleState::model_scene},
};

// The pointer leads into the instance's slot and must not be used once that delivery is closed.
kavrin_model::Result<Delivery*, std::string> ModuleState::delivery_b(std::uint32_t b) {
  Delivery* found = find(b);
  if (!found) return fail(answer::stale("no such delivery"));
  return found;
}

ModuleState::Answer ModuleState::make_template(const Call& call) {
  KAVRIN_TRY_ASSIGN(name, fields::read<std::string>(call.op, "name"));
  KAVRIN_TRY_ASSIGN(text, fields::text(call.op, "spec"));
  KAVRIN_TRY_ASSIGN(accepted, accept(text, call.a, call.b));
  const templates::Template made =
      templates::make(std::move(name), accepted.spec, table_readings(accepted));
  return answer::wrap("template", json::to_text(made));
}

ModuleState::Answer ModuleState::apply_template(const Call& call) {
  KAVRIN_TRY_ASSIGN(kept, fields::read<templates::Template>(call.op, "template"));
  KAVRIN_TRY_ASSIGN(text, fields::text(call.op, "spec"));
  KAVRIN_TRY_ASSIGN(accepted, accept(text, call.a, call.b));
  // These readings belong to the specification as accepted; they are taken anew below, once the
  // template has changed it.
  templates::Applied applied = templates::apply(kept, accepted.spec, table_readings(accepted));
  // The template's profiles enter unchecked: the new specification must read as any other.
  auto checked = contract::RunSpec::from_json(json::to_text(applied.spec));
  if (!checked) return fail(answer::invalid("template: " + checked.error().display()));
  // Replaced before the run id and tables are built, so that they describe the specification
  // returned with them.
  accepted.spec = std::move(checked).value();
  // The text comes back as an object still open, which is why the next member starts with a comma
  // and the closing brace is added at the end.
  std::string out = run_id_and_tables(accepted.spec, table_readings(accepted));
  out += R"(,"spec":)";
  json::write(out, accepted.spec);
  out += R"(,"unmatched":)";
  json::write(out, applied.unmatched);
  out += '}';
  return out;
}

std::string ModuleState::call(std::string_view operation, std::string_view payload,
                              std::uint32_t a, std::uint32_t b) {
  // Cleared before parsing, so even a malformed request cannot leave the output of an earlier call
  // to be taken as its own.
  output_.clear();
  auto parsed = json::parse(operation);
  if (!parsed) return answer::invalid(parsed.error().display());
  const json::Object* op = parsed->as_object();
  // JSON that is no object, an object without "op" and an "op" that is not a string all end as a
  // null name and share one refusal.
  const json::Value* name_value = op ? op->find("op") : nullptr;
  const std::string* name = name_value ? name_value->as_string() : nullptr;
  if (!name) return answer::invalid("unknown request ");

  for (const Operation& known : kOperations) {
    if (known.name != *name) continue;
    Answer answered = (this->*known.perform)(Call{*op, payload, a, b});
    // Answer and refusal both leave as plain JSON text; the caller tells them apart by the
    // "refused" key.
    if (answered) return std::move(answered).value();
    output_.clear();  // a refusal leaves no output
    return std::move(answered).error();
  }
  return answer::invalid("unknown request " + *name);
}

// The exchange empties the member, so a second take without a new call gives an empty string.
std::string ModuleState::take_output() { return std::exchange(output_, {}); }

}  // namespace kavrin_wasm
