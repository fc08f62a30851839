/*
 * Builds an index under a given name from one folder or archive and writes it to a file. The
 * arguments are checked before the delivery is loaded, and the build receives on_threads to run
 * its jobs in parallel.
 */
#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_library/index.hpp"

namespace kavrin::library {

using kavrin_model::fail;

Ending index(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out", "--name"}, {}));
  if (args.files.size() != 1) return fail(usage("index needs one folder or archive"));
  // A null pointer here means the option was not given.
  const std::string* out_path = args.value("--out");
  const std::string* name = args.value("--name");
  if (!out_path || !name) return fail(usage("index needs --name and --out"));
  auto delivery = load(args.files[0], kLimits);
  if (!delivery.ok()) return fail(failed(args.files[0] + ": " + delivery.error()));
  const auto built = kavrin_library::index::build(delivery->package, *name, kLimits, on_threads);
  KAVRIN_TRY(out::write(*out_path, kavrin_library::index::write(built)));
  return 0;
}

}  // namespace kavrin::library
