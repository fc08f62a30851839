/*
 * Runs the version command: parses the arguments, loads the single file's bytes, and hands the
 * engine's answer to put().
 */
#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_engine/tools/version.hpp"

namespace kavrin::tools {

Ending version_of(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out"}, {}));
  // Zero files or two both end here, before anything is read.
  if (args.files.size() != 1) return kavrin_model::fail(usage(""));
  KAVRIN_TRY_ASSIGN(file, library::bytes(args.files[0]));
  KAVRIN_TRY(put(args.value("--out"), kavrin_engine::tools::version(file.bytes)));
  return 0;
}

}  // namespace kavrin::tools
