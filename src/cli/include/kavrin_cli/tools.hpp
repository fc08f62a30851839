#pragma once
// The commands that look at one file by itself.

#include <string>
#include <vector>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/complaint.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::tools {

struct ToolArgs {
  Args args;
  kavrin_engine::tools::Reading reading;
};

// The drawing options: every "--layer NAME=PROCESS" taken out first (split at the last "=",
// a later pair for a name replacing an earlier one), then the other options parsed. The words
// are left for the engine tools to judge.
Outcome<ToolArgs> reading(const std::vector<std::string>& arguments);

struct One {
  kavrin_engine::package::Package package;  // the one file
  std::string name;                         // as the package holds it
};

// The file at `path` as a package of one file under its last path component. A file larger
// than a delivery may hold is refused by its size before it is read.
Outcome<One> one(const std::string& path);

// The complaint for a tool that gave no document.
Complaint failed_tool(kavrin_engine::tools::Failure failure, const std::string& path);

// The pretty document: with one final line feed on standard output, without one in `out`.
Done put(const std::string* out, const kavrin_model::json::Value& document);

Ending version_of(const std::vector<std::string>& arguments);
Ending facts_of(const std::vector<std::string>& arguments);
Ending inspect(const std::vector<std::string>& arguments);
Ending convert(const std::vector<std::string>& arguments);
Ending duplicates(const std::vector<std::string>& arguments);
Ending analyze(const std::vector<std::string>& arguments);

}  // namespace kavrin::tools
