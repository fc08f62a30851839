#include "finite.hpp"

#include <algorithm>
#include <cmath>

namespace kavrin_engine::findings {

using kavrin_model::contract::SourceRef;

bool finite(const kavrin_model::contract::Box& box) {
  return std::all_of(box.begin(), box.end(), [](double v) { return std::isfinite(v); });
}

void keep_finite(std::vector<SourceRef>& refs) {
  for (SourceRef& ref : refs) {
    if (auto* region = std::get_if<SourceRef::PdfRegion>(&ref.variant);
        region && !finite(region->box)) {
      ref.variant = SourceRef::File{region->side, std::move(region->file)};
    }
  }
}

}  // namespace kavrin_engine::findings
