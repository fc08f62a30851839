#pragma once
// One drawing as the reports show it: its contours of lines, arcs, circles and curves and its
// texts, in millimetres with y pointing up, as the engine's view maker hands it over. The reader
// is lenient where the maker may grow (unknown keys are skipped, members with a default may be
// left out) and strict everywhere else: a refused member refuses the whole view.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/union.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_report::drawing {

namespace json = kavrin_model::json;

using Point = std::array<double, 2>;  // x, y
using Box = std::array<double, 4>;    // min x, min y, max x, max y

// The four kinds of segment, defined apart so that their member initializers are complete where
// the variant is declared; name them Segment::Line and so on.
namespace segment {
struct Line {
  Point a{};
  Point b{};
  bool operator==(const Line&) const = default;
  static constexpr std::string_view json_tag_value = "line";
  static constexpr std::string_view json_name = "Segment::Line";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("a", &Line::a), json::field("b", &Line::b)};
  }
};
// About centre c with radius r from the angle start, turning by sweep (radians, positive
// counter-clockwise); a and b are its end points.
struct Arc {
  Point c{};
  double r = 0;
  double start = 0;
  double sweep = 0;
  Point a{};
  Point b{};
  bool operator==(const Arc&) const = default;
  static constexpr std::string_view json_tag_value = "arc";
  static constexpr std::string_view json_name = "Segment::Arc";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("c", &Arc::c),         json::field("r", &Arc::r),
                      json::field("start", &Arc::start), json::field("sweep", &Arc::sweep),
                      json::field("a", &Arc::a),         json::field("b", &Arc::b)};
  }
};
struct Circle {
  Point c{};
  double r = 0;
  bool operator==(const Circle&) const = default;
  static constexpr std::string_view json_tag_value = "circle";
  static constexpr std::string_view json_name = "Segment::Circle";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("c", &Circle::c), json::field("r", &Circle::r)};
  }
};
// A polyline through points of a spline or an ellipse.
struct Curve {
  std::vector<Point> points;
  bool operator==(const Curve&) const = default;
  static constexpr std::string_view json_tag_value = "curve";
  static constexpr std::string_view json_name = "Segment::Curve";
  static constexpr std::string_view json_kind = "struct variant";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() { return std::tuple{json::field("points", &Curve::points)}; }
};
}  // namespace segment

struct Segment {
  using Line = segment::Line;
  using Arc = segment::Arc;
  using Circle = segment::Circle;
  using Curve = segment::Curve;
  std::variant<Line, Arc, Circle, Curve> variant;

  Segment() = default;
  // A segment of one kind, also where a segment is expected: contour.segments.push_back(Line{a, b}).
  template <class Kind>
    requires std::is_constructible_v<std::variant<Line, Arc, Circle, Curve>, Kind&&>
  Segment(Kind&& kind) : variant(std::forward<Kind>(kind)) {}

  bool operator==(const Segment&) const = default;
  static constexpr std::string_view json_name = "Segment";
  static constexpr std::string_view json_tag = "t";
};

// One joined chain of segments.
struct Contour {
  std::string process;  // "cut" or "etch"
  bool closed = false;
  std::uint32_t depth = 0;  // nesting depth as the view maker gives it
  std::string layer;
  std::vector<Segment> segments;
  bool operator==(const Contour&) const = default;
  static constexpr std::string_view json_name = "Contour";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("process", &Contour::process),
                      json::field("closed", &Contour::closed),
                      json::defaulted("depth", &Contour::depth),
                      json::defaulted("layer", &Contour::layer),
                      json::field("segments", &Contour::segments)};
  }
};

// One text entity.
struct Label {
  Point at{};
  double height = 0;
  double rotation_deg = 0;
  std::string content;
  std::string layer;
  bool operator==(const Label&) const = default;
  static constexpr std::string_view json_name = "Label";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("at", &Label::at), json::field("height", &Label::height),
                      json::field("rotation_deg", &Label::rotation_deg),
                      json::field("content", &Label::content),
                      json::defaulted("layer", &Label::layer)};
  }
};

struct View {
  std::optional<std::string> unit;  // "mm", "inch", "cm", "m" or "ft"; coordinates are mm anyway
  std::optional<Box> bbox_mm;       // absent when the view holds no path
  std::vector<Contour> paths;
  std::vector<Label> texts;
  bool operator==(const View&) const = default;
  static constexpr std::string_view json_name = "View";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{json::field("unit", &View::unit), json::field("bbox_mm", &View::bbox_mm),
                      json::field("paths", &View::paths), json::defaulted("texts", &View::texts)};
  }

  static kavrin_model::Result<View, json::Error> from_value(const json::Value& value) {
    return json::from_value<View>(value);
  }
  static kavrin_model::Result<View, json::Error> from_text(std::string_view text) {
    return json::from_text<View>(text);
  }
};

// One drawing handed to the writers: the side, its file name as the result names it, the view.
struct Drawing {
  kavrin_model::contract::Side side = kavrin_model::contract::Side::A;
  std::string file;
  View view;
  bool operator==(const Drawing&) const = default;
};

}  // namespace kavrin_report::drawing
