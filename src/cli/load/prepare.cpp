/*
 * Turns a command's two inputs into loaded deliveries and the spec of the run, passing on the
 * first complaint met.
 */
#include "kavrin_cli/load.hpp"

namespace kavrin {
namespace {

Outcome<Delivery> side(const std::string& path) {
  auto delivery = load(path, kavrin_engine::package::Limits{});
  if (!delivery.ok()) return kavrin_model::fail(failed(path + ": " + delivery.error()));
  return std::move(delivery).value();
}

}  // namespace

Outcome<Prepared> prepare(const Args& args, std::string_view command) {
  if (args.files.size() != 2)
    return kavrin_model::fail(usage(std::string(command) + " needs exactly two inputs"));
  // With two bad paths the complaint is about the first; the second is not loaded. Options are
  // read only once both sides are there.
  KAVRIN_TRY_ASSIGN(a, side(args.files[0]));
  KAVRIN_TRY_ASSIGN(b, side(args.files[1]));
  KAVRIN_TRY_ASSIGN(spec, specify(args.values, &a, b));
  return Prepared{std::move(a), std::move(b), std::move(spec)};
}

}  // namespace kavrin
