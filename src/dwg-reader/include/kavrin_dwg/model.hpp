#pragma once
// The drawing as the DWG reading library hands it to the group writer: the header values, the
// layer table and the block records with their entities, each entity with the fields that its
// DXF record carries and nothing more. Plain values; the writer never sees the file's bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kavrin_dwg::model {

struct Point {
  double x = 0;
  double y = 0;
  double z = 0;
};

inline constexpr Point kUp{0, 0, 1};

struct Line {
  Point start;
  Point end;
  Point normal = kUp;
};

// Angles in radians.
struct Arc {
  Point center;
  double radius = 0;
  double start_angle = 0;
  double end_angle = 0;
  Point normal = kUp;
};

struct Circle {
  Point center;
  double radius = 0;
  Point normal = kUp;
};

struct LwVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

struct LwPolyline {
  std::int64_t flags = 0;  // 1 closed, as the DXF group 70
  double elevation = 0;
  std::vector<LwVertex> vertices;
  Point normal = kUp;
};

struct Vertex {
  std::uint64_t handle = 0;
  Point location;
  double bulge = 0;
  std::int64_t flags = 0;
};

// A 2D polyline (points in its own plane, at its elevation) or a 3D polyline.
struct Polyline {
  bool three_d = false;
  std::int64_t flags = 0;
  double elevation = 0;
  Point normal = kUp;
  std::vector<Vertex> vertices;
};

// The major axis relative to the centre; parameters in radians.
struct Ellipse {
  Point center;
  Point major_axis;
  double ratio = 1;
  double start_parameter = 0;
  double end_parameter = 0;
  Point normal = kUp;
};

struct Spline {
  std::int64_t flags = 0;
  std::int64_t degree = 0;
  std::vector<double> knots;
  std::vector<Point> control_points;
  std::vector<double> weights;
  std::vector<Point> fit_points;
  Point normal = kUp;
};

// Multi-line text; its rotation is the angle of `direction` in its plane.
struct MText {
  Point insertion;
  double height = 0;
  std::string text;
  Point direction{1, 0, 0};
  Point normal = kUp;
};

// TEXT, ATTRIB or ATTDEF (the entity's DXF name tells which); rotation in radians.
struct Text {
  Point insertion;
  double height = 0;
  std::string value;
  double rotation = 0;
  Point normal = kUp;
};

struct PointShape {
  Point location;
};

// An attribute that follows its block reference.
struct Attribute {
  std::uint64_t handle = 0;
  std::optional<std::string> layer;
  bool invisible = false;
  Point insertion;
  double height = 0;
  std::string value;
  double rotation = 0;
};

// A block reference (INSERT, or MINSERT with its columns and rows); rotation in radians.
struct Insert {
  std::string block;  // the referenced block record's name, empty when it names none
  Point insertion;
  Point scale{1, 1, 1};
  double rotation = 0;
  std::int64_t columns = 1;
  std::int64_t rows = 1;
  double column_spacing = 0;
  double row_spacing = 0;
  Point normal = kUp;
  std::vector<Attribute> attributes;
};

struct Dimension {
  std::string text;
};

struct Hatch {};

// An entity of a class the library does not decode; the class's DXF name as the file gives it,
// empty when there is none.
struct Unknown {
  std::string class_name;
};

// Any other entity: only its header is written, and a polyface or polygon mesh says so.
struct Other {
  enum class Mesh { None, Polyface, PolygonMesh };
  Mesh mesh = Mesh::None;
  std::string kind;  // the name of its kind, written when the DXF name is empty
};

using Shape = std::variant<Line, Arc, Circle, LwPolyline, Polyline, Ellipse, Spline, MText, Text,
                           PointShape, Insert, Dimension, Hatch, Unknown, Other>;

struct Entity {
  std::uint64_t handle = 0;
  std::string dxf_name;  // the DXF type name: "LINE", "ACAD_TABLE", "3DSOLID", ...
  std::optional<std::string> layer;
  std::optional<std::string> line_type;
  bool invisible = false;
  Shape shape = Other{};
};

struct Layer {
  std::string name;
  std::int64_t flags = 0;  // as the DXF group 70: 1 frozen, 2 frozen in new viewports, 4 locked ...
  bool on = true;
};

struct BlockRecord {
  std::string name;
  std::int64_t flags = 0;  // of the block entity, as the DXF group 70
  Point base_point;
  std::string xref_path;
  std::vector<Entity> entities;
};

struct Document {
  std::string version;  // the release code: "AC1014" ... "AC1032"
  std::int16_t insertion_units = 0;
  std::vector<Layer> layers;                // in table order
  std::vector<BlockRecord> block_records;  // in table order, layouts included
};

}  // namespace kavrin_dwg::model
