#pragma once
// Deliveries from the file system: folders walked, archives read whole.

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
