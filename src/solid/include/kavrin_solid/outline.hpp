#pragma once
// The outlines of a flat part's model: its largest planar face and the face opposite, each as
// lines, full circles and arcs in a frame lying in the face's plane.

#include <optional>
#include <variant>
#include <vector>

#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::outline {

using kernel::Handle;
using kernel::Vec3;

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Line {
  Point start, end;
};
struct Circle {
  double radius;
  Point centre;
};
// Counter-clockwise from `start` to `end` (atan2 angles, −π to π).
struct Arc {
  double radius;
  double start;
  double end;
  Point centre;
};
using Piece = std::variant<Line, Circle, Arc>;

struct Outline {
  std::vector<Piece> pieces;  // one per edge, in the kernel's order
  double area = 0;
  Vec3 origin{};
  Vec3 normal{};  // away from the material
  std::uint32_t face = 0;  // position in the body's face list
};

// One or two outlines, or none (no planar face decides its side, or the largest has an edge that
// is neither a line nor a circle).
kernel::Result<std::optional<std::vector<Outline>>> outlines(kernel::Kernel& kernel, Handle body);

// The outline of one face, or none when an edge is neither a line nor a circle.
kernel::Result<std::optional<Outline>> outline(kernel::Kernel& kernel, Handle face,
                                               std::uint32_t position, double area,
                                               const Vec3& origin, const Vec3& normal);

}  // namespace kavrin_solid::outline
