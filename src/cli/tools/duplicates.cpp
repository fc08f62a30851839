/*
 * Reports which files of one folder or archive are duplicates within a tolerance in millimetres,
 * as a JSON document. The number of files and then the tolerance are checked before the delivery
 * is loaded, so a bad --tol is reported even when the path does not exist. The document goes to
 * the --out file, or to standard output without one.
 */
#include <charconv>
#include <cmath>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_engine/tools/duplicates.hpp"

namespace kavrin::tools {

namespace {

// A decimal number of millimetres from 0 to 1; 0.001 when not given.
Outcome<double> tolerance(const std::string* text) {
  if (!text) return 0.001;
  std::string_view digits = *text;
  // from_chars does not accept a leading plus sign, so one is dropped here to let "+0.5" through.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The parse must use every character, so "0.5mm" is refused. from_chars also reads "inf" and
  // "nan", and nan compares false with both bounds, so only the isfinite check stops it. Both 0
  // and 1 are accepted.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
      !std::isfinite(value) || value < 0 || value > 1) {
    return kavrin_model::fail(usage("--tol is a length in mm between 0 and 1"));
  }
  return value;
}

}  // namespace

Ending duplicates(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out", "--tol"}, {}));
  if (args.files.size() != 1) return kavrin_model::fail(usage(""));
  KAVRIN_TRY_ASSIGN(tol, tolerance(args.value("--tol")));
  auto delivery = load(args.files[0], library::kLimits);
  if (!delivery.ok()) return kavrin_model::fail(failed(args.files[0] + ": " + delivery.error()));
  KAVRIN_TRY(put(args.value("--out"),
                 kavrin_engine::tools::duplicates(delivery->package, tol, library::on_threads)));
  return 0;
}

}  // namespace kavrin::tools
