/*
 * Builds the records of a project from packages and run results, and words the errors of its file.
 * A project is created with one version; record then replaces the version with the same run id or
 * appends a new one, and makes it current.
 */
#include "kavrin_library/project.hpp"

#include "kavrin_model/ids.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin_library::project {

Source Source::of(const Package& package) {
  Source out{std::string(package.content_id().text()), {}};
  out.files.reserve(package.files().size());
  for (const auto& [name, bytes] : package.files()) {
    out.files.push_back({name, bytes.size(), kavrin_model::ids::content_id(bytes)});
  }
  return out;
}

Version Version::of(const RunSpec& spec, const kavrin_model::contract::RunResult& result,
                    review::Log review, std::string saved_utc) {
  // Initialised by position, so the order must follow the fields of Version. Only the number of
  // matches is kept, not the matches.
  return Version{std::string(result.run_id.text()),  spec,
                 std::move(saved_utc),  std::move(review),
                 result.matches.size(), result.issue_counts,
                 result.completeness};
}

Project Project::create(const Package* a, const Package& b, Version first,
                        std::optional<std::string> reference, std::string saved_utc) {
  Project out;
  out.engine_version = std::string(kavrin_model::kEngineVersion);
  out.saved_utc = std::move(saved_utc);
  out.reference = std::move(reference);
  // A null a leaves the side absent, while an empty package still gives a side, with no files.
  if (a) out.a = Source::of(*a);
  out.b = Source::of(b);
  out.versions.push_back(std::move(first));
  return out;
}

std::size_t Project::record(Version version) {
  // Copied here because version is moved from below.
  saved_utc = version.saved_utc;
  // With r1, r2 and r3 stored, r2 gives 1 and r4 gives 3, which is also the index of the version
  // appended for it.
  std::size_t at = 0;
  while (at < versions.size() && versions[at].run_id != version.run_id) ++at;
  if (at < versions.size()) versions[at] = std::move(version);
  else versions.push_back(std::move(version));
  current = at;
  return at;
}

std::string ProjectError::message() const {
  switch (kind) {
    case Kind::NotProject: return "not a project file";
    case Kind::Newer:
      return "project format version " + std::to_string(found) +
             " is newer than this program reads (" + std::to_string(kFormatVersion) + ")";
    case Kind::Damaged: return "damaged project file: " + detail;
    case Kind::Limits: return "the project file exceeds the limits";
    case Kind::Unwritable: return "cannot write the project file: " + detail;
  }
  // Reached only by a kind outside the listed ones.
  return {};
}

}  // namespace kavrin_library::project
