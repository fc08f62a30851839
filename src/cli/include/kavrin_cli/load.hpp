#pragma once
// Deliveries from the file system: folders walked, archives read whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/complaint.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/contract/run_input.hpp"
#include "kavrin_model/contract/run_spec.hpp"

namespace kavrin {

struct Delivery {
  kavrin_engine::package::Package package;
  kavrin_model::contract::InputKind kind = kavrin_model::contract::InputKind::Folder;
};

// A folder is walked (regular files only, links inside not followed, entries opened with
// openat/O_NOFOLLOW and read bounded by their fstat size), anything else read as a ZIP archive.
// The error is the system's text for the path.
kavrin_model::Result<Delivery, std::string> load(const std::string& path,
                                                 const kavrin_engine::package::Limits& limits);

// What tells one state of a file from another: a path that later shows another stamp names
// another file, or this one changed.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_s = 0;
  std::int64_t modified_ns = 0;
  bool same_file(const FileStamp& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const FileStamp&) const = default;
};

// The stamp of what `path` names now (links followed); none when nothing is there.
std::optional<FileStamp> stamp_of(const std::string& path);

struct WholeFile {
  std::string bytes;
  FileStamp stamp;  // of the open file
};

// A whole regular file named by a person (links followed). A file whose size by fstat is above
// `most` is refused with `too_large` before any byte is read; other errors are the system's text.
kavrin_model::Result<WholeFile, std::string> read_whole(const std::string& path, std::uint64_t most,
                                                        std::string_view too_large);

// A whole text file named by an option; it must be UTF-8.
Outcome<std::string> read_text(const std::string& path);

struct Prepared {
  Delivery a;
  Delivery b;
  kavrin_model::contract::RunSpec spec;
};

// The first step of compare, report and save: exactly two files, both loaded, the specification.
Outcome<Prepared> prepare(const Args& args, std::string_view command);

// The run specification: the engine's default for the packages (run input kinds set from the
// deliveries), the decisions and tables of the option files, the readers present.
Outcome<kavrin_model::contract::RunSpec> specify(const std::map<std::string, std::string>& values,
                                                 const Delivery* a, const Delivery& b);

}  // namespace kavrin
