#pragma once
// The geometry kernel: documents (opened STEP files), labels (nodes of a document's assembly
// tree) and shapes, all as unsigned 32-bit handles that only the kernel that gave them
// understands. Shape handles grow, so `mark` and `release_since` free every shape made since a
// checkpoint. Every failure is one text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin_solid::kernel {

using Handle = std::uint32_t;
using Vec3 = std::array<double, 3>;

struct KernelError {
  std::string text;
  const std::string& display() const { return text; }
  bool operator==(const KernelError&) const = default;
};

template <class T>
using Result = kavrin_model::Result<T, KernelError>;
using Status = kavrin_model::Status<KernelError>;

enum class ShapeKind : std::uint8_t { Solid, Face, Edge, Vertex };
// "solid", "face", "edge", "vertex".
std::string_view kind_name(ShapeKind kind);

// A rigid motion as the rows of [R | t]: r00, r01, r02, tx, r10, r11, r12, ty, r20, r21, r22, tz.
struct Placement {
  std::array<double, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  bool operator==(const Placement&) const = default;
};

struct LabelInfo {
  std::string name;
  bool assembly = false;
  std::optional<std::uint32_t> referred;
  std::optional<Handle> shape;
  Placement placement;
  bool operator==(const LabelInfo&) const = default;
};

struct Surface {
  struct Plane {
    Vec3 location;
    Vec3 normal;
    bool operator==(const Plane&) const = default;
  };
  struct Cylinder {
    Vec3 location;
    Vec3 axis;
    double radius;
    bool operator==(const Cylinder&) const = default;
  };
  struct Cone {
    bool operator==(const Cone&) const = default;
  };
  struct Sphere {
    bool operator==(const Sphere&) const = default;
  };
  struct Torus {
    bool operator==(const Torus&) const = default;
  };
  struct Other {
    bool operator==(const Other&) const = default;
  };
  std::variant<Plane, Cylinder, Cone, Sphere, Torus, Other> kind;
  bool operator==(const Surface&) const = default;
};
// "plane", "cylinder", "cone", "sphere", "torus", "other": the names used in counts.
std::string_view count_name(const Surface& surface);

struct EdgeCurve {
  struct Line {
    bool operator==(const Line&) const = default;
  };
  struct Circle {
    Vec3 centre;
    Vec3 axis;
    Vec3 x_direction;
    double radius;
    bool operator==(const Circle&) const = default;
  };
  struct Other {
    bool operator==(const Other&) const = default;
  };
  std::variant<Line, Circle, Other> kind;
  bool operator==(const EdgeCurve&) const = default;
};

struct Mesh {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  std::vector<std::array<std::uint32_t, 3>> groups;
  bool operator==(const Mesh&) const = default;
};

// The 28 operations. Each needs exclusive use of the kernel.
class Kernel {
 public:
  virtual ~Kernel() = default;

  virtual Result<Handle> open(std::string_view step_text) = 0;
  virtual Status close(Handle document) = 0;
  virtual Result<std::vector<std::uint32_t>> roots(Handle document) = 0;
  virtual Result<std::vector<std::uint32_t>> children(Handle document, std::uint32_t label) = 0;
  virtual Result<LabelInfo> label(Handle document, std::uint32_t label) = 0;
  virtual Result<std::vector<Handle>> subs(Handle shape, ShapeKind kind) = 0;
  virtual Result<std::vector<std::uint32_t>> edges_of(Handle shape, Handle face) = 0;
  virtual Result<bool> valid(Handle shape) = 0;
  virtual Result<double> volume(Handle shape) = 0;
  virtual Result<double> area(Handle shape) = 0;
  virtual Result<Vec3> centre(Handle shape) = 0;
  virtual Result<std::array<double, 9>> inertia(Handle shape) = 0;
  virtual Result<std::array<double, 6>> bounds(Handle shape) = 0;
  virtual Result<Surface> surface(Handle face) = 0;
  virtual Result<std::array<double, 4>> uv(Handle face) = 0;
  virtual Result<Vec3> point_on(Handle face, double u, double v) = 0;
  virtual Result<EdgeCurve> curve(Handle edge) = 0;
  virtual Result<std::array<double, 2>> range(Handle edge) = 0;
  virtual Result<Vec3> point_at(Handle edge, double parameter) = 0;
  virtual Result<double> length(Handle edge) = 0;
  virtual Result<bool> contains(Handle shape, const Vec3& point) = 0;
  virtual Result<Handle> moved(Handle shape, const Placement& placement) = 0;
  virtual Result<Handle> mirrored(Handle shape, const Vec3& point, const Vec3& normal) = 0;
  virtual Result<Handle> cut(Handle a, Handle b) = 0;
  virtual Result<Handle> common(Handle a, Handle b) = 0;
  virtual Result<Mesh> mesh(Handle shape, double linear, double angular) = 0;
  virtual Result<std::uint32_t> mark() = 0;
  virtual Status release_since(std::uint32_t mark) = 0;
};

}  // namespace kavrin_solid::kernel
