// The single-drawing tools on a file of delivery b.

#include <cmath>
#include <string>

#include "fields.hpp"
#include "kavrin_engine/tools/duplicates.hpp"
#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_engine/tools/version.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace json = kavrin_model::json;
namespace tools = kavrin_engine::tools;
using kavrin_model::fail;

namespace {

// One optional text of the reading: absent or null is none.
kavrin_model::Result<std::optional<std::string>, std::string> text_of(const json::Object& reading,
                                                                      std::string_view key) {
  // A missing key and a null both give an empty optional, while a value of another type fails with
  // the key named in the message.
  const json::Value* value = reading.find(key);
  if (!value || value->is_null()) return std::optional<std::string>();
  const std::string* text = value->as_string();
  if (!text) return fail(answer::invalid("reading: " + std::string(key) + " must be a text"));
  return std::optional<std::string>(*text);
}

// The reading {"unit", "layers": {layer: process}, "others", "join_tol_mm"}; each key may be
// absent or null. Whether its words mean anything is the tool's to judge.
kavrin_model::Result<tools::Reading, std::string> reading_of(const json::Object& op) {
  // The first part that does not fit ends the reading with an error, so the tools never get a
  // half-filled one.
  KAVRIN_TRY_ASSIGN(value, fields::raw(op, "reading"));
  const json::Object* object = value->as_object();
  if (!object) return fail(answer::invalid("reading: must be an object"));
  tools::Reading reading;
  KAVRIN_TRY_ASSIGN(unit, text_of(*object, "unit"));
  KAVRIN_TRY_ASSIGN(others, text_of(*object, "others"));
  reading.unit = std::move(unit);
  reading.others = std::move(others);
  if (const json::Value* layers = object->find("layers"); layers && !layers->is_null()) {
    const json::Object* rules = layers->as_object();
    if (!rules) return fail(answer::invalid("reading: layers must be an object"));
    for (const json::Member& rule : *rules) {
      const std::string* process = rule.value.as_string();
      if (!process) return fail(answer::invalid("reading: layers must map names to texts"));
      // Should a layer name come up twice, the later process replaces the earlier one.
      reading.layers.insert_or_assign(rule.key, *process);
    }
  }
  if (const json::Value* tol = object->find("join_tol_mm"); tol && !tol->is_null()) {
    const json::Number* number = tol->as_number();
    if (!number) return fail(answer::invalid("reading: join_tol_mm must be a number"));
    // The number is passed on without a range check; an absent or null value leaves the default
    // tolerance of the reading.
    reading.tolerance = number->as_f64();
  }
  return reading;
}

// The answer of a drawing tool: its document under `key`, or why there is none.
kavrin_model::Result<std::string, std::string> tool_answer(
    std::string_view key, kavrin_model::Result<json::Value, tools::Failure> made) {
  if (made) return answer::wrap(key, json::to_text(*made));
  // A missing or unreadable file is a regular answer that carries its reason, while a bad reading
  // leaves the switch and becomes an invalid-call error.
  switch (made.error()) {
    case tools::Failure::NoSuchFile: return answer::none("missing");
    case tools::Failure::NotDxf: return answer::none("unreadable");
    case tools::Failure::BadReading: break;
  }
  return fail(answer::invalid("reading"));
}

}  // namespace

// The operation's own fields are read before the delivery is fetched, so a malformed call is
// reported first, whatever the state of delivery b. The tool gets the package, the file name and
// the parsed reading, and tool_answer turns its result or failure into the reply.
ModuleState::Answer ModuleState::tool_facts(const Call& call) {
  KAVRIN_TRY_ASSIGN(file, fields::read<std::string>(call.op, "file"));
  KAVRIN_TRY_ASSIGN(reading, reading_of(call.op));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  return tool_answer("facts", tools::facts(b->package, file, reading));
}

// Takes the same steps as tool_facts; only the tool and the key of the answer differ.
ModuleState::Answer ModuleState::tool_view(const Call& call) {
  KAVRIN_TRY_ASSIGN(file, fields::read<std::string>(call.op, "file"));
  KAVRIN_TRY_ASSIGN(reading, reading_of(call.op));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  return tool_answer("view", tools::view(b->package, file, reading));
}

// Needs no reading, because it works on the stored file alone.
ModuleState::Answer ModuleState::tool_version(const Call& call) {
  KAVRIN_TRY_ASSIGN(file, fields::read<std::string>(call.op, "file"));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  const auto found = b->package.files().find(file);
  // The lookup is done here, so an unknown name is an error, unlike the "missing" answer of
  // tool_facts and tool_view. The check must come before found is dereferenced.
  if (found == b->package.files().end()) return fail(answer::invalid("no such file"));
  return answer::wrap("version", json::to_text(tools::version(found->second)));
}

ModuleState::Answer ModuleState::tool_duplicates(const Call& call) {
  auto tol = fields::read<double>(call.op, "tol_mm");
  // The order matters: tol is dereferenced only once it is known to hold a value. Both ends are
  // allowed, so 0 and 1 pass while 1.5, -0.1 and NaN are refused with the same message as a
  // missing field.
  if (!tol || !std::isfinite(*tol) || *tol < 0 || *tol > 1) return fail(answer::invalid("tol_mm"));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  return answer::wrap("duplicates", json::to_text(tools::duplicates(b->package, *tol)));
}

}  // namespace kavrin_wasm
