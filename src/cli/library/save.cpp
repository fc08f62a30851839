/*
 * Runs a comparison and stores it as a version of a project, either a new one or the one named by
 * --into. The inputs are prepared and calculated first, then the decisions of --review are checked
 * against that fresh result. The project is serialised in memory and written to --out as the last
 * step, so an earlier failure leaves the output unwritten.
 */
#include <ctime>
#include <unordered_set>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_library/project_file.hpp"

namespace kavrin::library {

using kavrin_model::fail;
namespace project = kavrin_library::project;
namespace review = kavrin_library::review;

namespace {

// The decisions of a --review file, each naming a position of this result.
Outcome<review::Log> decisions(const std::string& path,
                               const kavrin_model::contract::RunResult& result) {
  KAVRIN_TRY_ASSIGN(text, read_text(path));
  auto log = review::read(text);
  if (!log.ok()) return fail(usage(path + ": " + log.error().display()));
  // The set holds the match ids of this result, and one entry with an id outside it rejects the
  // whole file. An empty log passes.
  std::unordered_set<std::string_view> positions;
  for (const auto& match : result.matches) positions.insert(match.id.text());
  for (const review::Entry& entry : *log) {
    if (!positions.contains(entry.match_id)) {
      return fail(usage("a decision names position " + entry.match_id +
                        " that this comparison does not have"));
    }
  }
  return std::move(log).value();
}

// Compares content ids, not paths, so moved or renamed inputs can still match. A project without
// side A never matches, because save always compares two sides.
bool made_from(const project::Project& p, const Prepared& prepared) {
  return p.a && p.a->content_id == prepared.a.package.content_id().text() &&
         p.b.content_id == prepared.b.package.content_id().text();
}

}  // namespace

Ending save(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments,
                                {"--out", "--into", "--review", "--reference", "--decisions",
                                 "--tables"},
                                {"--embed"}));
  const std::string* out_path = args.value("--out");
  if (!out_path) return fail(usage("save needs --out"));
  KAVRIN_TRY_ASSIGN(prepared, prepare(args, "save"));
  const auto result = run_now(prepared.spec, &prepared.a, prepared.b);

  review::Log entries;
  if (const std::string* review_path = args.value("--review")) {
    KAVRIN_TRY_ASSIGN(read, decisions(*review_path, result));
    entries = std::move(read);
  }
  // One time text serves both the version and a newly created project, so the two agree.
  const std::string saved = utc_text(static_cast<std::int64_t>(std::time(nullptr)));
  project::Version version = project::Version::of(prepared.spec, result, std::move(entries), saved);
  std::optional<std::string> reference;
  if (const std::string* given = args.value("--reference")) reference = *given;

  project::Project made;
  std::optional<FileStamp> into_stamp;
  std::optional<FileStamp> out_then;
  if (const std::string* into = args.value("--into")) {
    KAVRIN_TRY_ASSIGN(file, opened(*into));
    // Taken right after the project is read and compared again just before the write, so that a
    // change to the output in between can be noticed.
    out_then = stamp_of(*out_path);
    into_stamp = file.stamp;
    made = std::move(file.opened.project);
    if (!made_from(made, prepared)) {
      return fail(failed(*into + ": the project was made from other files"));
    }
    made.record(std::move(version));
    // Without --reference, the project keeps the reference it already had.
    if (reference) made.reference = std::move(reference);
  } else {
    made = project::Project::create(&prepared.a.package, prepared.b.package, std::move(version),
                                    std::move(reference), saved);
  }

  const project::Deliveries inside{&prepared.a.package, prepared.b.package};
  // Deliveries are embedded only when --embed is given on this call; with --into, those inside the
  // old file are not carried over.
  auto written = project::write(made, args.has("--embed") ? &inside : nullptr, kLimits);
  if (!written.ok()) return fail(failed(written.error().message()));
  if (into_stamp) KAVRIN_TRY(unchanged_since_read(*out_path, out_then, *into_stamp));
  KAVRIN_TRY(out::write(*out_path, *written));
  return 0;
}

}  // namespace kavrin::library
