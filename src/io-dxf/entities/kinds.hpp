#pragma once
// The entity kinds that become shapes, each read in the record's own coordinates.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dxf/fields.hpp"

namespace kavrin_io_dxf {

struct Raw;

// The drawing plane's elevation, fixed by the first record that states a z value.
class Plane {
 public:
  explicit Plane(std::optional<double>& elevation) : elevation_(elevation) {}
  // Whether the record's group (0 when absent) lies on the plane; the first value sets it.
  Read<bool> holds(const Fields& record, std::int32_t code);
  bool holds(double z);

 private:
  std::optional<double>& elevation_;
};

// A shape, or nothing when the record is kept as uninterpreted.
using ShapeRead = Read<std::optional<kavrin_geom::Shape>>;

struct Kind {
  std::string_view name;
  // Coordinates in the record's own plane (mirrored by an extrusion of (0, 0, -1)) rather than
  // in world coordinates.
  bool object_coordinates;
  // Null for INSERT, which the reader expands instead.
  ShapeRead (*read)(const Raw& raw, Plane& plane, bool mirrored);
};

// The kind of an entity type, or null for a type that gives no shape.
const Kind* kind_of(std::string_view type);

}  // namespace kavrin_io_dxf
