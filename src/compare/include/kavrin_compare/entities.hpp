#pragma once
// The drawing's own entities and texts, in millimetres, for the checks that look past the
// measured contours: whether both drawings hold the same entities, and which texts differ.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_compare/rigid.hpp"
#include "kavrin_geom/drawing.hpp"

namespace kavrin_compare {

// One model-space line, circle, arc, polyline, ellipse or spline. Kinds: 0 line, 1 circle, 2 arc,
// 3 closed polyline, 4 open polyline, 5 ellipse, 6 spline.
struct RawEntity {
  std::uint8_t kind = 0;
  std::string_view layer;     // the entity's
  std::vector<Point> points;  // mm
  double measure = 0;         // radius, summed |bulge| or parameter span, by kind
};

// The raw entities of a drawing in entity order, coordinates multiplied by `factor`.
std::vector<RawEntity> raw_entities(const kavrin_geom::Drawing& drawing, double factor);

struct Representation {
  bool in_order = false;     // each entity equals the one at the same place
  bool permutation = false;  // each entity of A pairs with its own entity of B
  bool operator==(const Representation&) const = default;
};

// Whether A's entities, laid into B's frame by the placement, are B's within the tolerance.
Representation representation(std::span<const RawEntity> a, std::span<const RawEntity> b,
                               const Rigid& placement, double tolerance);

struct TextItem {
  std::string_view layer;
  std::string_view content;
  std::size_t entity = 0;
  Point at;  // mm
};

// The visible model-space texts that are not on a hidden layer, in entity order, positions
// multiplied by `factor`.
std::vector<TextItem> texts_of(const kavrin_geom::Drawing& drawing, double factor);

struct TextDifference {
  std::optional<std::size_t> a;  // A's text entity
  std::optional<std::size_t> b;  // B's text entity
  std::string layer;             // A's, else B's
  std::optional<std::string> before;
  std::optional<std::string> after;
  bool operator==(const TextDifference&) const = default;
};

// a's positions already in B's frame. Equal texts pair at any distance, nearest first; a text
// left over takes the first free text of the other side at its place (within `reach`) as its
// changed version; the rest appeared or disappeared.
std::vector<TextDifference> text_differences(std::span<const TextItem> a, std::span<const TextItem> b,
                                             double reach);

}  // namespace kavrin_compare
