#pragma once
// Projects: one comparison with its saved calculations and their review logs, the deliveries
// named by content identifiers, and what reading a project file gives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_library/review.hpp"
#include "kavrin_model/contract/outline.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_library::project {

namespace json = kavrin_model::json;
using kavrin_engine::package::Package;
using kavrin_model::contract::Completeness;
using kavrin_model::contract::IssueCounts;
using kavrin_model::contract::RunSpec;

inline constexpr std::string_view kFormat = "kavrin.project";
inline constexpr std::uint32_t kFormatVersion = 1;

// One file of a delivery: its name, size and the content identifier of its bytes.
struct SourceFile {
  std::string path;
  std::uint64_t bytes = 0;
  std::string content_id;

  static constexpr std::string_view json_name = "SourceFile";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("path", &SourceFile::path), field("bytes", &SourceFile::bytes),
                      field("content_id", &SourceFile::content_id)};
  }
  bool operator==(const SourceFile&) const = default;
};

// A delivery as the project names it. The names a package set aside are not part of it.
struct Source {
  std::string content_id;  // of the whole delivery
  std::vector<SourceFile> files;  // in the package's name order

  static Source of(const Package& package);

  static constexpr std::string_view json_name = "Source";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("content_id", &Source::content_id), field("files", &Source::files)};
  }
  bool operator==(const Source&) const = default;
};

// One saved calculation: what is needed to calculate it again, its decisions and a summary.
struct Version {
  std::string run_id;
  RunSpec spec;
  std::string saved_utc;
  review::Log review;
  std::uint64_t positions = 0;
  IssueCounts issue_counts;
  Completeness completeness = Completeness::Complete;

  static Version of(const RunSpec& spec, const kavrin_model::contract::RunResult& result,
                    review::Log review, std::string saved_utc);

  static constexpr std::string_view json_name = "Version";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("run_id", &Version::run_id),
                      field("spec", &Version::spec),
                      field("saved_utc", &Version::saved_utc),
                      field("review", &Version::review),
                      field("positions", &Version::positions),
                      field("issue_counts", &Version::issue_counts),
                      field("completeness", &Version::completeness)};
  }
  bool operator==(const Version&) const = default;
};

// The desktop's note of the job a project came from.
struct Job {
  std::string id;
  std::string note;

  static constexpr std::string_view json_name = "Job";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &Job::id), json::field("note", &Job::note)};
  }
  bool operator==(const Job&) const = default;
};

// Invariant: versions is never empty and current is less than its length.
struct Project {
  std::string format{kFormat};
  std::uint32_t format_version = kFormatVersion;
  std::string engine_version;
  std::string saved_utc;
  std::optional<std::string> reference;
  std::optional<Source> a;  // absent in a comparison without side A
  Source b;
  std::vector<Version> versions;
  std::uint64_t current = 0;
  std::optional<Job> job;  // written only when present

  static Project create(const Package* a, const Package& b, Version first,
                        std::optional<std::string> reference, std::string saved_utc);

  // Replaces the version of the same run in its place, or appends it; it becomes current.
  // Answers its index.
  std::size_t record(Version version);

  static constexpr std::string_view json_name = "Project";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("format", &Project::format),
                      field("format_version", &Project::format_version),
                      field("engine_version", &Project::engine_version),
                      field("saved_utc", &Project::saved_utc),
                      field("reference", &Project::reference),
                      field("a", &Project::a),
                      field("b", &Project::b),
                      field("versions", &Project::versions),
                      field("current", &Project::current),
                      json::omittable("job", &Project::job)};
  }
  bool operator==(const Project&) const = default;
};

// The error of reading, writing and merging project files.
struct ProjectError {
  enum class Kind { NotProject, Newer, Damaged, Limits, Unwritable };
  Kind kind = Kind::NotProject;
  std::uint32_t found = 0;  // Newer
  std::string detail;       // Damaged, Unwritable

  static ProjectError not_project() { return {Kind::NotProject, 0, {}}; }
  static ProjectError newer(std::uint32_t found) { return {Kind::Newer, found, {}}; }
  static ProjectError damaged(std::string detail) { return {Kind::Damaged, 0, std::move(detail)}; }
  static ProjectError limits() { return {Kind::Limits, 0, {}}; }
  static ProjectError unwritable(std::string detail) {
    return {Kind::Unwritable, 0, std::move(detail)};
  }

  std::string message() const;
  bool operator==(const ProjectError&) const = default;
};

// What reading a project file gives: the packages are both absent when the file holds no
// delivery; otherwise b is present, and a exactly when the project names a side A.
struct Opened {
  Project project;
  std::optional<Package> a;
  std::optional<Package> b;
};

// Whether a delivery is the one a side of the project was made from.
struct Identity {
  bool same = false;
  std::vector<std::string> changed;  // each list in byte order of the names
  std::vector<std::string> missing;
  std::vector<std::string> added;

  // "same", or {"different": {"changed": [...], "missing": [...], "added": [...]}}.
  std::string to_json() const;
  bool operator==(const Identity&) const = default;
};

enum class Side { A, B };

Identity identify(const Project& project, Side side, const Package& delivery);

struct VersionConflict {
  std::string run_id;
  review::Conflict conflict;
  bool operator==(const VersionConflict&) const = default;
};

struct MergedProject {
  Project project;
  std::vector<VersionConflict> conflicts;
};

// Joins two copies of a project made from the same deliveries: the first is the base, shared
// versions merge their logs, versions only the second holds are appended.
kavrin_model::Result<MergedProject, ProjectError> merge(const Project& first,
                                                         const Project& second);

// The conflict list as a JSON value, keys in byte order at every depth.
json::Value conflicts_value(const std::vector<VersionConflict>& conflicts);

}  // namespace kavrin_library::project
