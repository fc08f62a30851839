#pragma once
// The commands that look at one file by itself.

#include <string>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::tools {

// The pretty document: with one final line feed on standard output, without one in `out`.
Done put(const std::string* out, const kavrin_model::json::Value& document);

Ending version_of(const std::vector<std::string>& arguments);
Ending duplicates(const std::vector<std::string>& arguments);

}  // namespace kavrin::tools
