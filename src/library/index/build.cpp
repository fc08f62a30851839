/*
 * Splits a package's files at limits.files_per_side into those to describe and names listed as
 * unreadable, then lets the runner fill one slot per job.
 */
#include "kavrin_library/index.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin_library::index {

Index build(const Package& package, std::string_view name,
            const kavrin_engine::package::Limits& limits, const Runner& runner) {
  Index index;
  index.engine_version = std::string(kavrin_model::kEngineVersion);
  index.name = std::string(name);
  for (const auto& set_aside : package.set_aside()) index.unreadable.push_back(set_aside);

  std::vector<const std::pair<const std::string, std::string>*> described;
  for (const auto& file : package.files()) {
    if (described.size() < limits.files_per_side) {
      described.push_back(&file);
    } else {
      // With a limit of 3, files a, b and c get entries and d lands here, after the names set
      // aside.
      index.unreadable.push_back(file.first);
    }
  }
  // Sized before the runner starts, so jobs can finish in any order and none moves the vector
  // another is writing to.
  index.entries.resize(described.size());
  // The package's content id hashes every file: the first job, so it overlaps the describing.
  runner(described.size() + 1, [&](std::size_t job) {
    if (job == 0) {
      index.content_id = package.content_id().text();
    } else {
      index.entries[job - 1] = describe(described[job - 1]->first, described[job - 1]->second);
    }
  });
  return index;
}

}  // namespace kavrin_library::index
