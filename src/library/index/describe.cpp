/*
 * Measures one drawing for the index and converts its fingerprint to and from the stored form.
 * describe checks the name, reads the bytes, analyses them and summarizes the cut contours,
 * leaving at the first step that fails with that step's problem. Path, size and content id are set
 * before the first check, so an entry with a problem still identifies its bytes. Shape::of stores
 * a computed summary, and summarize turns the stored one back.
 */
#include <cmath>
#include <limits>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_library/index.hpp"
#include "kavrin_model/ids.hpp"
#include "kavrin_pairing/item.hpp"

namespace kavrin_library::index {

namespace {

using kavrin_inspect::Process;

bool dxf_name(std::string_view name) {
  const auto dot = name.rfind('.');
  // The last dot must be four characters from the end: ".dxf" has its dot at 0 and size 4 and
  // passes, while "x.dxf.bak" is judged by "bak".
  if (dot == std::string_view::npos || name.size() - dot != 4) return false;
  constexpr std::string_view kDxf = "dxf";
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = name[dot + 1 + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kDxf[i]) return false;
  }
  return true;
}

// Width and height of the box round every cut contour, NaN coordinates passed over.
Pair cut_size(const kavrin_inspect::Analysis& analysis) {
  // Starting from an inverted infinite box, the first real coordinate replaces each bound. Without
  // one the width stays -inf, which writable refuses.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
  for (const auto& contour : analysis.contours) {
    if (contour.process != Process::Cut) continue;
    min_x = kavrin_geom::min_skip_nan(min_x, contour.bbox.min.x);
    min_y = kavrin_geom::min_skip_nan(min_y, contour.bbox.min.y);
    max_x = kavrin_geom::max_skip_nan(max_x, contour.bbox.max.x);
    max_y = kavrin_geom::max_skip_nan(max_y, contour.bbox.max.y);
  }
  return {max_x - min_x, max_y - min_y};
}

bool finite(const Pair& pair) { return std::isfinite(pair[0]) && std::isfinite(pair[1]); }

// A document holding a number that is not finite could not be read back.
bool writable(const Shape& shape, const Pair& size) {
  for (const Pair& cut : shape.cut) {
    if (!finite(cut)) return false;
  }
  return finite(shape.outline) && std::isfinite(shape.etch_length) && finite(size);
}

}  // namespace

Shape Shape::of(const kavrin_pairing::Summary& summary) {
  Shape shape;
  shape.cut.reserve(summary.contours.size());
  for (const auto& c : summary.contours) shape.cut.push_back({c.length, c.area});
  shape.depths = summary.depths;
  shape.outline = {summary.largest.length, summary.largest.area};
  constexpr std::size_t kTop = std::numeric_limits<std::uint32_t>::max();
  // Clamped before the cast, which would otherwise wrap: 4294967296 would become 0.
  shape.etch_count = static_cast<std::uint32_t>(summary.etch_count > kTop ? kTop : summary.etch_count);
  shape.etch_length = summary.etch_length;
  return shape;
}

void Shape::summarize(kavrin_pairing::Summary& into) const {
  // clear keeps the capacity, so passing the same summary again can reuse its memory.
  into.contours.clear();
  into.contours.reserve(cut.size());
  for (const Pair& c : cut) into.contours.push_back({c[0], c[1]});
  into.depths.assign(depths.begin(), depths.end());
  into.largest = {outline[0], outline[1]};
  into.etch_count = etch_count;
  into.etch_length = etch_length;
}

kavrin_pairing::Summary Shape::summary() const {
  kavrin_pairing::Summary summary;
  summarize(summary);
  return summary;
}

Entry describe(std::string_view name, std::string_view bytes) {
  Entry entry;
  entry.path = std::string(name);
  entry.bytes = bytes.size();
  entry.content_id = kavrin_model::ids::content_id(bytes);
  if (!dxf_name(name)) {
    entry.problem = Problem::NotADrawing;
    return entry;
  }
  const auto drawing = kavrin_io_dxf::read(bytes);
  if (!drawing.ok()) {
    entry.problem = Problem::Unreadable;
    return entry;
  }
  const kavrin_inspect::Analysis analysis =
      kavrin_inspect::analyze(*drawing, kavrin_inspect::Profile::cut_etch());
  if (!analysis.unit) {
    entry.problem = Problem::UnitUnknown;
    return entry;
  }
  const auto summary = kavrin_pairing::summary(analysis);
  if (!summary) {
    entry.problem = Problem::NothingCut;
    return entry;
  }
  Shape shape = Shape::of(*summary);
  const Pair size = cut_size(analysis);
  // Finite coordinates can still give an infinite width: from -1.5e308 to 1.5e308 is 3e308, beyond
  // a double.
  if (!writable(shape, size)) {
    entry.problem = Problem::Unreadable;
    return entry;
  }
  // Shape and size are set together, after the last exit with a problem, which keeps shape and
  // problem exclusive.
  entry.shape = std::move(shape);
  entry.size_mm = size;
  return entry;
}

}  // namespace kavrin_library::index
