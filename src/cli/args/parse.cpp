/*
 * Sorts a command's raw arguments into an Args record of files, option values and flags, guided by
 * the two option lists that the command hands in. One walk from left to right places each argument
 * or ends with a usage complaint, and the output paths are checked after it. The record goes back
 * to the caller, while --force is kept for the whole process in out::FORCE.
 */
#include <algorithm>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/out.hpp"

namespace kavrin {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& argument) {
  return std::find(names.begin(), names.end(), argument) != names.end();
}

}  // namespace

const std::string* Args::value(const std::string& option) const {
  const auto found = values.find(option);
  return found == values.end() ? nullptr : &found->second;
}

Outcome<Args> parse(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& value_options,
                    const std::vector<std::string>& flag_options) {
  Args args;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (listed(value_options, argument)) {
      // Tested before the next argument is read, so an option that stands last does not read past
      // the end.
      if (i + 1 == arguments.size()) return kavrin_model::fail(usage(argument + " needs a value"));
      const std::string& next = arguments[i + 1];
      // Free texts take whatever follows; other values are never an option of this command.
      const bool free_text = argument == "--search" || argument == "--reference";
      if (!free_text && (next == "--force" || next == "--json" || listed(value_options, next) ||
                         listed(flag_options, next))) {
        return kavrin_model::fail(usage(argument + " needs a value"));
      }
      // The increment consumes the value, so the loop does not sort it again. A repeated option
      // keeps its last value.
      args.values.insert_or_assign(argument, arguments[++i]);
    } else if (argument == "--json") {
      // The complaint form is chosen from the raw arguments at start-up.
    } else if (argument == "--force") {
      out::FORCE = true;
    } else if (listed(flag_options, argument)) {
      args.flags.insert(argument);
    } else if (argument.size() >= 2 && argument.starts_with("--")) {
      return kavrin_model::fail(usage("unknown option " + argument));
    } else {
      args.files.push_back(argument);
    }
  }
  // Checked after the walk because --force may stand behind the path it is meant for.
  for (const char* option : {"--out", "--normalized"}) {
    if (const std::string* path = args.value(option)) KAVRIN_TRY(out::free(*path));
  }
  return args;
}

}  // namespace kavrin
