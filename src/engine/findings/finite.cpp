/*
 * Checks boxes for infinity and NaN, and turns a PDF region with such a box into a reference to
 * its file, in place, so a list keeps its length and order.
 */
#include "finite.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace kavrin_engine::findings {

using kavrin_model::contract::SourceRef;

bool finite(const kavrin_model::contract::Box& box) {
  return std::all_of(box.begin(), box.end(), [](double v) { return std::isfinite(v); });
}

namespace {

bool unfinite_region(const SourceRef& ref) {
  const auto* region = std::get_if<SourceRef::PdfRegion>(&ref.variant);
  return region && !finite(region->box);
}

void keep_finite(std::span<SourceRef> refs) {
  for (SourceRef& ref : refs) {
    if (unfinite_region(ref)) {
      auto& region = std::get<SourceRef::PdfRegion>(ref.variant);
      // The new File is complete before the assignment destroys the region it is taken from.
      ref.variant = SourceRef::File{region.side, std::move(region.file)};
    }
  }
}

}  // namespace

// The explicit span selects the internal overload; passing refs itself would call this function
// again without end.
void keep_finite(std::vector<SourceRef>& refs) { keep_finite(std::span<SourceRef>(refs)); }

void keep_finite(kavrin_model::contract::SourceRefs& refs) {
  if (std::any_of(refs.begin(), refs.end(), unfinite_region)) keep_finite(refs.edit());
}

}  // namespace kavrin_engine::findings
