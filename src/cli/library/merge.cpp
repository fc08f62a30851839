/*
 * Merges two project files into a third and prints the conflicts between them as JSON. Both inputs
 * are read first, the merged project is built and serialised in memory, and the output is written
 * only after the stamp checks pass. The output file and the conflict list are produced even when
 * conflicts remain.
 */
#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_library/project_file.hpp"

namespace kavrin::library {

using kavrin_model::fail;
namespace json = kavrin_model::json;
namespace project = kavrin_library::project;

Ending merge(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out"}, {}));
  const std::string* out_path = args.value("--out");
  if (!out_path) return fail(usage("merge needs --out"));
  if (args.files.size() != 2) return fail(usage("merge needs two project files"));
  KAVRIN_TRY_ASSIGN(mine, opened(args.files[0]));
  const std::optional<FileStamp> out_after_mine = stamp_of(*out_path);
  KAVRIN_TRY_ASSIGN(theirs, opened(args.files[1]));
  const std::optional<FileStamp> out_after_theirs = stamp_of(*out_path);

  auto merged = project::merge(mine.opened.project, theirs.opened.project);
  if (!merged.ok()) return fail(failed(merged.error().message()));
  const auto& a = mine.opened.a;
  const auto& b = mine.opened.b;
  std::optional<project::Deliveries> inside;
  // Embedded deliveries come from the first project alone. Without its side B nothing is embedded;
  // a missing side A is passed as null.
  if (b) inside.emplace(project::Deliveries{a ? &*a : nullptr, *b});
  auto written = project::write(merged->project, inside ? &*inside : nullptr, kLimits);
  if (!written.ok()) return fail(failed(written.error().message()));

  KAVRIN_TRY(unchanged_since_read(*out_path, out_after_mine, mine.stamp));
  KAVRIN_TRY(unchanged_since_read(*out_path, out_after_theirs, theirs.stamp));
  KAVRIN_TRY(out::write(*out_path, *written));
  json::Object document;
  document.insert_or_assign("conflicts", project::conflicts_value(merged->conflicts));
  KAVRIN_TRY_ASSIGN(text, pretty(json::Value(std::move(document))));
  KAVRIN_TRY(out::say(text));
  // Conflicts end the command with Kind::Open and an empty message, since the list has already
  // been printed.
  if (merged->conflicts.empty()) return 0;
  return fail(Complaint{Kind::Open, ""});
}

}  // namespace kavrin::library
