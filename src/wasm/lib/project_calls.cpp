// Projects and review logs: opening and saving project files, whether a delivery is a side of
// a project, and the merges of two copies.

#include <optional>
#include <string>

#include "fields.hpp"
#include "kavrin_library/project.hpp"
#include "kavrin_library/project_file.hpp"
#include "kavrin_library/review.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace contract = kavrin_model::contract;
namespace json = kavrin_model::json;
namespace project = kavrin_library::project;
namespace review = kavrin_library::review;
using kavrin_model::fail;

namespace {

// Chooses the word the page gets for a file that did not open. NotProject and Unwritable leave the
// switch and share the last return, so both read as "not_a_project".
std::string_view problem_of(const project::ProjectError& error) {
  using Kind = project::ProjectError::Kind;
  switch (error.kind) {
    case Kind::Newer: return "newer";
    case Kind::Limits: return "too_large";
    case Kind::Damaged: return "damaged";
    case Kind::NotProject:
    case Kind::Unwritable: break;
  }
  return "not_a_project";
}

// The version a saved result records: the run, its decisions and the result's summary.
kavrin_model::Result<project::Version, std::string> version_of(const json::Object& op,
                                                                const contract::RunSpec& spec,
                                                                review::Log entries,
                                                                std::string saved_utc) {
  // Three checks in a fixed order: the result must be an object with a matches array, else it is
  // invalid; its run_id must equal the one computed here from the specification, else it is stale;
  // only then are its counts read. A result that is no object makes matches null, so past the
  // first check the result pointer can be dereferenced.
  KAVRIN_TRY_ASSIGN(value, fields::raw(op, "result"));
  const json::Object* result = value->as_object();
  const json::Value* matches = result ? result->find("matches") : nullptr;
  if (!matches || !matches->as_array()) return fail(answer::invalid("not a result"));
  const json::Value* run_id = result->find("run_id");
  std::string id = kavrin_model::run_id(spec);
  if (!run_id || !run_id->as_string() || *run_id->as_string() != id) {
    return fail(answer::stale("the result is not the result of this specification"));
  }
  KAVRIN_TRY_ASSIGN(counts, fields::read<contract::IssueCounts>(*result, "issue_counts"));
  KAVRIN_TRY_ASSIGN(completeness, fields::read<contract::Completeness>(*result, "completeness"));
  // Only the number of matches is kept, not the matches: a result with 12 of them records 12. The
  // id is moved here because the comparison above was its last use.
  return project::Version{std::move(id),          spec,   std::move(saved_utc), std::move(entries),
                          matches->as_array()->size(), counts, completeness};
}

// A project document of the page; one without a current version is not one.
kavrin_model::Result<project::Project, std::string> project_of(const json::Object& op,
                                                                std::string_view name) {
  KAVRIN_TRY_ASSIGN(read, fields::read<project::Project>(op, name));
  // The current version is an index into the versions, so with two versions 0 and 1 pass and 2 is
  // refused. Callers can then use the current version without checking it again.
  if (read.versions.empty() || read.current >= read.versions.size()) {
    return fail(answer::invalid(std::string(name) + ": no current version"));
  }
  return read;
}

// Both sides must agree in presence as well as in content: a project with a side a does not fit a
// call without one, nor the reverse. The deliveries are not const because asking for an id may
// compute and store it.
bool made_from(const project::Project& made, Delivery* a, Delivery& b) {
  if (made.b.content_id != b.id()) return false;
  return a ? made.a && made.a->content_id == a->id() : !made.a;
}

}  // namespace

ModuleState::Answer ModuleState::project_open(const Call& call) {
  auto opened = project::read(call.payload, kLimits);
  // A file that does not open is a normal answer with a problem word, not a refusal. The words
  // hold nothing that needs escaping, so they are put into the JSON text as they are.
  if (!opened) return R"({"problem":")" + std::string(problem_of(opened.error())) + "\"}";
  std::string out = R"({"project":)";
  json::write(out, opened->project);
  // Of an embedded delivery b the answer tells only that it is there; its contents are not handed
  // out here.
  out += opened->b ? R"(,"embedded":true})" : R"(,"embedded":false})";
  return out;
}

ModuleState::Answer ModuleState::project_save(const Call& call) {
  std::optional<project::Project> given;
  // Three cases: a project to continue, null for a new one, and a missing key, which is refused so
  // that a forgotten project does not silently start a new history.
  if (const json::Value* named = call.op.find("project"); named && !named->is_null()) {
    KAVRIN_TRY_ASSIGN(read, project_of(call.op, "project"));
    given = std::move(read);
  } else if (!named) {
    return fail(answer::invalid("project"));
  }
  KAVRIN_TRY_ASSIGN(entries, fields::read<review::Log>(call.op, "review"));
  KAVRIN_TRY_ASSIGN(reference, fields::read<std::optional<std::string>>(call.op, "reference"));
  KAVRIN_TRY_ASSIGN(saved_utc, fields::read<std::string>(call.op, "saved_utc"));
  KAVRIN_TRY_ASSIGN(originals, fields::read<bool>(call.op, "originals"));
  KAVRIN_TRY_ASSIGN(job, fields::read<std::optional<project::Job>>(call.op, "job"));
  KAVRIN_TRY_ASSIGN(text, fields::text(call.op, "spec"));
  // Accepting checks that the deliveries are the ones the specification names, so from here on b
  // is not null, and the version is built on that same specification.
  KAVRIN_TRY_ASSIGN(accepted, accept(text, call.a, call.b));
  // The review entries are moved, but the time is copied, because creating a new project below
  // needs it again.
  KAVRIN_TRY_ASSIGN(version, version_of(call.op, accepted.spec, std::move(entries), saved_utc));

  const kavrin_engine::package::Package* a = accepted.a ? &accepted.a->package : nullptr;
  project::Project made;
  if (given) {
    // Without this check a version of other files would be added to the project's history.
    if (!made_from(*given, accepted.a, *accepted.b)) {
      return fail(answer::stale("the project was made from other files"));
    }
    made = std::move(*given);
    made.record(std::move(version));
  } else {
    // Only a new project takes the reference and the save time directly; a continued one gets the
    // time through its version, and the reference given with the call is not used for it.
    made = project::Project::create(a, accepted.b->package, std::move(version),
                                    std::move(reference), std::move(saved_utc));
  }
  // Set in both cases, so a save without a job removes the job a given project held.
  made.job = std::move(job);

  const project::Deliveries inside{a, accepted.b->package};
  // The deliveries go into the file only when originals is true; a null pointer writes the project
  // alone. In a run over one delivery the a inside is null.
  auto written = project::write(made, originals ? &inside : nullptr, kLimits);
  if (!written) return fail(answer::invalid(written.error().message()));
  std::string out = R"({"project":)";
  json::write(out, made);
  out += R"(,"bytes":)";
  // The size must be written before the bytes are moved into the output below. The output is set
  // last, so no refusal in this method changes it.
  json::write_u64(out, written->size());
  out += '}';
  output_ = std::move(written).value();
  return out;
}

ModuleState::Answer ModuleState::project_identify(const Call& call) {
  KAVRIN_TRY_ASSIGN(given, project_of(call.op, "project"));
  KAVRIN_TRY_ASSIGN(side, fields::read<std::string>(call.op, "side"));
  if (side != "a" && side != "b") return fail(answer::invalid("side: must be \"a\" or \"b\""));
  // The delivery to identify comes in as b, even when it is compared with side "a" of the project;
  // the side text only chooses which side of the project it is held against.
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  const auto identity =
      project::identify(given, side == "a" ? project::Side::A : project::Side::B, b->package);
  return answer::wrap("identity", identity.to_json());
}

ModuleState::Answer ModuleState::project_merge(const Call& call) {
  KAVRIN_TRY_ASSIGN(mine, project_of(call.op, "mine"));
  KAVRIN_TRY_ASSIGN(theirs, project_of(call.op, "theirs"));
  auto merged = project::merge(mine, theirs);
  // A project that cannot be read is invalid, but two readable ones that do not belong together
  // are stale.
  if (!merged) return fail(answer::stale("the two projects were made from different files"));
  std::string out = R"({"project":)";
  json::write(out, merged->project);
  out += R"(,"conflicts":)";
  out += json::to_text(project::conflicts_value(merged->conflicts));
  out += '}';
  return out;
}

ModuleState::Answer ModuleState::review_merge(const Call& call) {
  KAVRIN_TRY_ASSIGN(mine, fields::read<review::Log>(call.op, "mine"));
  KAVRIN_TRY_ASSIGN(theirs, fields::read<review::Log>(call.op, "theirs"));
  const review::Merged merged = review::merge(mine, theirs);
  json::Array conflicts;
  // Conflicts do not make the merge fail: the merged log is given in any case, with the conflicts
  // beside it, and an empty list when there are none.
  for (const review::Conflict& conflict : merged.conflicts) {
    conflicts.push_back(review::to_value(conflict));
  }
  std::string out = R"({"entries":)";
  json::write(out, merged.log);
  out += R"(,"conflicts":)";
  out += json::to_text(json::Value(std::move(conflicts)));
  out += '}';
  return out;
}

}  // namespace kavrin_wasm
