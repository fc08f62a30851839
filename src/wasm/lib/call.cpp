// The general operations of the core module: {"op": name, …fields} in, the operation's answer
// out; an operation's binary output replaces the last output.

#include <string_view>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/state.hpp"
#include "kavrin_wasm/template.hpp"

namespace kavrin_wasm {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;
using kavrin_model::fail;

namespace {

// One field of an operation read into its form; the error is the refusal.
template <class T>
kavrin_model::Result<T, std::string> field(const json::Object& op, std::string_view name) {
  const json::Value* value = op.find(name);
  if (!value) return fail(answer::invalid(name));
  auto read = json::from_value<T>(*value);
  if (!read) return fail(answer::invalid(std::string(name) + ": " + read.error().display()));
  return std::move(read).value();
}

// The "spec" of an operation as its compact text, for the specification's own reader.
kavrin_model::Result<std::string, std::string> spec_text(const json::Object& op) {
  const json::Value* value = op.find("spec");
  if (!value) return fail(answer::invalid("spec"));
  std::string text;
  json::write_value(text, *value);
  return text;
}

}  // namespace

std::string ModuleState::make_template(const json::Object& op, std::uint32_t a, std::uint32_t b) {
  auto name = field<std::string>(op, "name");
  if (!name) return name.error();
  auto text = spec_text(op);
  if (!text) return text.error();
  auto accepted = accept(*text, a, b);
  if (!accepted) return accepted.error();
  const templates::Template made =
      templates::make(std::move(name).value(), accepted->spec, table_readings(*accepted));
  return answer::wrap("template", json::to_text(made));
}

std::string ModuleState::apply_template(const json::Object& op, std::uint32_t a,
                                        std::uint32_t b) {
  auto kept = field<templates::Template>(op, "template");
  if (!kept) return kept.error();
  auto text = spec_text(op);
  if (!text) return text.error();
  auto accepted = accept(*text, a, b);
  if (!accepted) return accepted.error();
  templates::Applied applied = templates::apply(*kept, accepted->spec, table_readings(*accepted));
  // The template's profiles enter unchecked: the new specification must read as any other.
  auto checked = contract::RunSpec::from_json(json::to_text(applied.spec));
  if (!checked) return answer::invalid("template: " + checked.error().display());
  accepted->spec = std::move(checked).value();
  std::string out = run_id_and_tables(accepted->spec, table_readings(*accepted));
  out += R"(,"spec":)";
  json::write(out, accepted->spec);
  out += R"(,"unmatched":)";
  json::write(out, applied.unmatched);
  out += '}';
  return out;
}

std::string ModuleState::call(std::string_view operation, std::string_view payload,
                              std::uint32_t a, std::uint32_t b) {
  (void)payload;  // read by the project operations
  output_.clear();
  auto parsed = json::parse(operation);
  if (!parsed) return answer::invalid(parsed.error().display());
  const json::Object* op = parsed->as_object();
  const json::Value* name_value = op ? op->find("op") : nullptr;
  const std::string* name = name_value ? name_value->as_string() : nullptr;
  if (!name) return answer::invalid("unknown request ");

  if (*name == "template.make") return make_template(*op, a, b);
  if (*name == "template.apply") return apply_template(*op, a, b);
  return answer::invalid("unknown request " + *name);
}

std::string ModuleState::take_output() { return std::exchange(output_, {}); }

}  // namespace kavrin_wasm
