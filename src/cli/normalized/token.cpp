/*
 * Gives the short text of one change. The code of the change picks the form: a word with the
 * before and after values, a circle with its centre and radius, or the last part of the code
 * alone. A layer change is called a circle layer when its sources and boxes fit a single circle.
 */
#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include "kavrin_cli/normalized.hpp"
#include "kavrin_geom/numeric.hpp"
#include "last_segment.hpp"

namespace kavrin::normalized {
namespace {

using kavrin_model::contract::Box;
using kavrin_model::contract::Change;
using kavrin_model::contract::SourceRef;

// Codes whose token is a word followed by the before and after values.
struct Word {
  std::string_view code;
  std::string_view word;
};
constexpr Word kWords[] = {
    {"commercial.quantity", "qty"},
    {"commercial.material", "material"},
    {"commercial.thickness", "thickness_mm"},
    {"geometry.circle_diameter", "diameter_mm"},
    {"geometry.circle_center_x", "hole_x_mm"},
    {"geometry.circle_center_y", "hole_y_mm"},
    {"geometry.outline_extent_x", "extent_x_mm"},
    {"geometry.outline_extent_y", "extent_y_mm"},
};

// Allows for rounding in the subtraction of coordinates, which can make equal sides differ
// slightly.
constexpr double kSquareTolerance = 0.000000001;

std::string with_values(std::string_view word, const Change& change) {
  std::string out(word);
  out += ':';
  out += show(change.before_value);
  out += '>';
  out += show(change.after_value);
  return out;
}

// A missing box is not square. A box of 10 by 12 gives |10 - 12| = 2, far above the tolerance.
bool is_square(const std::optional<Box>& box) {
  if (!box) return false;
  const auto [x0, y0, x1, y1] = *box;
  return std::fabs((x1 - x0) - (y1 - y0)) < kSquareTolerance;
}

// A layer change of one circle: one DXF entity on each side, each with a square box.
bool is_circle_layer(const Change& change) {
  // References to anything but DXF entities are passed over and do not spoil the count.
  int entities = 0;
  for (const SourceRef& ref : change.source_refs) {
    if (std::holds_alternative<SourceRef::DxfEntity>(ref.variant)) ++entities;
  }
  return entities == 2 && is_square(change.bbox_a) && is_square(change.bbox_b);
}

}  // namespace

// Without a box the name stands alone, without "_mm". The radius is half the width; the height is
// not looked at.
std::string circle(std::string_view name, const std::optional<Box>& box) {
  std::string out(name);
  if (!box) return out;
  const auto [x0, y0, x1, y1] = *box;
  out += "_mm:";
  out += decimal(kavrin_geom::midpoint(x0, x1));
  out += ',';
  out += decimal(kavrin_geom::midpoint(y0, y1));
  out += ",r";
  out += decimal((x1 - x0) * 0.5);
  return out;
}

std::string token(const Change& change) {
  const std::string_view kind = change.kind.text();
  for (const Word& w : kWords) {
    if (kind == w.code) return with_values(w.word, change);
  }
  if (kind == "process.layer") {
    return with_values(is_circle_layer(change) ? "circle_layer" : "layer", change);
  }
  // An added circle exists on side b and a removed one on side a, so each takes its box from
  // there.
  if (kind == "geometry.circle_added") return circle("added_circle", change.bbox_b);
  if (kind == "geometry.circle_removed") return circle("removed_circle", change.bbox_a);
  return std::string(last_segment(kind));
}

}  // namespace kavrin::normalized
