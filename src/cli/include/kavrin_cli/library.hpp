#pragma once
// The commands over project files (save, open, merge) and the services they share with the
// part-library commands.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_library/project.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::library {

// The delivery limits of every delivery the command line loads or finds in a project file.
inline constexpr kavrin_engine::package::Limits kLimits{};

// A whole file; a complaint `failed` "{path}: {system error}". A file above `most` bytes by its
// fstat size is refused with "{path}: {too_large}" before it is read.
Outcome<WholeFile> bytes(const std::string& path,
                         std::uint64_t most = std::numeric_limits<std::uint64_t>::max(),
                         std::string_view too_large = {});

struct OpenedFile {
  kavrin_library::project::Opened opened;
  FileStamp stamp;  // of the file as it was read
};

// A project file read and parsed under the delivery limits; a refused file gives the complaint
// `failed` "{path}: {the project error}".
Outcome<OpenedFile> opened(const std::string& path);

// Refuses to place a file at `out` when `out` named a file this command read (`read` taken
// when it was read, `out_then` just after) and now names another file or a changed one.
Done unchanged_since_read(const std::string& out, const std::optional<FileStamp>& out_then,
                          const FileStamp& read);

// Indented JSON with one final line feed.
Outcome<std::string> pretty(const kavrin_library::review::Log& log);
Outcome<std::string> pretty(const kavrin_model::contract::RunResult& result);
Outcome<std::string> pretty(const kavrin_model::json::Value& value);

// The processors this process may run on (fewer than the machine's when it is pinned to some).
std::size_t processors();
// Runs independent jobs on up to one thread per processor it may run on.
void on_threads(std::size_t count, const std::function<void(std::size_t)>& job);
// The same on at most `most` threads.
void on_threads_at_most(std::size_t most, std::size_t count,
                        const std::function<void(std::size_t)>& job);

Ending save(const std::vector<std::string>& arguments);
Ending open(const std::vector<std::string>& arguments);
Ending merge(const std::vector<std::string>& arguments);
Ending index(const std::vector<std::string>& arguments);
Ending search(const std::vector<std::string>& arguments);

}  // namespace kavrin::library
