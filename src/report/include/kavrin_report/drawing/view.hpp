#pragma once
// One drawing as the reports show it: contours of segments and text labels, in millimetres in
// the drawing's own coordinates (x to the right, y upwards).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kavrin_model/contract/sides.hpp"

namespace kavrin_report::drawing {

using Point = std::array<double, 2>;    // x, y
using Box = std::array<double, 4>;      // least x, least y, greatest x, greatest y

namespace segment {
struct Line {
  Point a{}, b{};
  bool operator==(const Line&) const = default;
};
// About centre c with radius r from angle `start` turning by `sweep` (radians, positive
// counter-clockwise); a and b are its end points.
struct Arc {
  Point c{};
  double r = 0, start = 0, sweep = 0;
  Point a{}, b{};
  bool operator==(const Arc&) const = default;
};
struct Circle {
  Point c{};
  double r = 0;
  bool operator==(const Circle&) const = default;
};
// A polyline through points of a spline or an ellipse.
struct Curve {
  std::vector<Point> points;
  bool operator==(const Curve&) const = default;
};
}  // namespace segment

using Segment = std::variant<segment::Line, segment::Arc, segment::Circle, segment::Curve>;

struct Contour {
  std::string process;  // "cut" or "etch"
  bool closed = false;
  std::uint32_t depth = 0;
  std::string layer;
  std::vector<Segment> segments;
  bool operator==(const Contour&) const = default;
};

struct Label {
  Point at{};
  double height = 0;
  double rotation_deg = 0;
  std::string content;
  std::string layer;
  bool operator==(const Label&) const = default;
};

struct View {
  std::optional<std::string> unit;  // "mm", "inch", "cm", "m", "ft"; none when not known
  std::optional<Box> bbox_mm;       // none when the view holds no path
  std::vector<Contour> paths;
  std::vector<Label> texts;
  bool operator==(const View&) const = default;
};

// One drawing handed to the writers: the side, its file name as the result names it, the view.
struct Drawing {
  kavrin_model::contract::Side side = kavrin_model::contract::Side::A;
  std::string file;
  View view;
  bool operator==(const Drawing&) const = default;
};

}  // namespace kavrin_report::drawing
