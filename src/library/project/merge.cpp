/*
 * Joins two projects made from the same deliveries, matching their versions by run id, and renders
 * the conflicts as JSON. The result starts as a copy of the first project, so its version order
 * and current index stay valid while versions of the second are merged in or appended. Conflicts
 * of merged runs come first, in the order of the second project, followed by those of runs found
 * only in the first.
 */
#include <unordered_map>
#include <unordered_set>

#include "kavrin_library/project.hpp"

namespace kavrin_library::project {

namespace {

bool same_deliveries(const Project& x, const Project& y) {
  if (x.a.has_value() != y.a.has_value()) return false;
  if (x.a && x.a->content_id != y.a->content_id) return false;
  return x.b.content_id == y.b.content_id;
}

void add_conflicts(std::vector<VersionConflict>& out, const std::string& run_id,
                   std::vector<review::Conflict> conflicts) {
  for (review::Conflict& conflict : conflicts) out.push_back({run_id, std::move(conflict)});
}

}  // namespace

kavrin_model::Result<MergedProject, ProjectError> merge(const Project& first,
                                                         const Project& second) {
  if (!same_deliveries(first, second)) {
    return kavrin_model::fail(
        ProjectError::damaged("the two projects were made from different files"));
  }
  MergedProject out{first, {}};
  std::vector<Version>& versions = out.project.versions;
  // The first version of each run; versions appended below enter it too.
  std::unordered_map<std::string, std::size_t> by_run;
  // emplace keeps the earliest index when a run id is repeated. The keys are copies because
  // appending can move the versions and leave views dangling.
  for (std::size_t i = 0; i < versions.size(); ++i) by_run.emplace(versions[i].run_id, i);
  std::unordered_set<std::string_view> theirs;
  for (const Version& version : second.versions) theirs.insert(version.run_id);

  // Taken before anything is appended, so the last loop visits only versions that came from first.
  const std::size_t own = versions.size();
  for (const Version& version : second.versions) {
    const auto found = by_run.find(version.run_id);
    if (found == by_run.end()) {
      by_run.emplace(version.run_id, versions.size());
      // The log of an appended version is examined only if the same run occurs again in second.
      versions.push_back(version);
      continue;
    }
    // The reference holds for this pass because nothing is appended after it is taken.
    Version& mine = versions[found->second];
    review::Merged merged = review::merge(mine.review, version.review);
    mine.review = std::move(merged.log);
    // Compared as text, so the later time wins only if both use one format that sorts by time.
    if (version.saved_utc > mine.saved_utc) mine.saved_utc = version.saved_utc;
    add_conflicts(out.conflicts, mine.run_id, std::move(merged.conflicts));
  }
  for (std::size_t i = 0; i < own; ++i) {
    if (!theirs.contains(versions[i].run_id)) {
      add_conflicts(out.conflicts, versions[i].run_id, review::conflicts(versions[i].review));
    }
  }
  if (second.saved_utc > out.project.saved_utc) out.project.saved_utc = second.saved_utc;
  return out;
}

json::Value conflicts_value(const std::vector<VersionConflict>& conflicts) {
  json::Array items;
  items.reserve(conflicts.size());
  for (const VersionConflict& c : conflicts) {
    json::Object object;
    object.insert_or_assign("conflict", review::to_value(c.conflict));
    object.insert_or_assign("run_id", json::Value(c.run_id));
    items.push_back(json::Value(std::move(object)));
  }
  return json::Value(std::move(items));
}

}  // namespace kavrin_library::project
