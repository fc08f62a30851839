/*
 * Gives fixed display names to shape kinds and to surfaces, for use as text and as counting keys.
 */
#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::kernel {

std::string_view kind_name(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Solid: return "solid";
    case ShapeKind::Face: return "face";
    case ShapeKind::Edge: return "edge";
    case ShapeKind::Vertex: return "vertex";
  }
  return "vertex";
}

std::string_view count_name(const Surface& surface) {
  // Indexed by the alternative the variant holds, so this order must match the order of those
  // alternatives.
  static constexpr std::string_view NAMES[] = {"plane", "cylinder", "cone",
                                               "sphere", "torus", "other"};
  return NAMES[surface.kind.index()];
}

}  // namespace kavrin_solid::kernel
