#pragma once
// The one option parser of every command.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kavrin_cli/complaint.hpp"

namespace kavrin {

struct Args {
  std::vector<std::string> files;              // arguments that are neither options nor values
  std::map<std::string, std::string> values;   // "--out" -> its value; the last one given wins
  std::set<std::string> flags;                 // flags given, each once

  const std::string* value(const std::string& option) const;
  bool has(const std::string& flag) const { return flags.contains(flag); }
};

// Walks the arguments after the command word; "--json" is skipped and "--force" switches on
// out::FORCE. After the walk the "--out" and then the "--normalized" file are checked with
// out::free.
Outcome<Args> parse(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& value_options,
                    const std::vector<std::string>& flag_options);

}  // namespace kavrin
