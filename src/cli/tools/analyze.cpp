#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_engine/tools/duplicates.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin::tools {

using kavrin_model::fail;
namespace json = kavrin_model::json;

Ending analyze(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out", "--tables"}, {}));
  if (args.files.size() != 1) return fail(usage("analyze needs one folder or archive"));
  auto delivery = load(args.files[0], library::kLimits);
  if (!delivery.ok()) return fail(failed(args.files[0] + ": " + delivery.error()));
  KAVRIN_TRY_ASSIGN(spec, specify(args.values, nullptr, *delivery));
  const auto result = run_now(spec, nullptr, *delivery);
  // A delivery by itself has nothing that changed: review or nothing to say.
  const int status = outcome_of(result).status == 2 ? 2 : 0;
  json::Object document;
  // As a value, so a number that is not finite is written as null.
  document.insert_or_assign("delivery", json::to_value(result));
  document.insert_or_assign("duplicates", kavrin_engine::tools::duplicates(
                                              delivery->package, 0.001, library::on_threads));
  KAVRIN_TRY(put(args.value("--out"), json::Value(std::move(document))));
  return status;
}

}  // namespace kavrin::tools
