// The measured facts of one body, asked of the kernel face by face.

#include <cmath>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/math.hpp"
#include "kavrin_solid/read.hpp"

namespace kavrin_solid::read {

namespace {

using kernel::ShapeKind;
using kernel::Surface;

// The slack lets a parameter range that rounding left slightly short of 2π count as a full turn.
constexpr double FULL_TURN = 6.283184307179586;  // 2π less 1e-6
// Free edges no longer than this, such as one collapsed to a point, do not count as openings.
constexpr double EDGE_LENGTH = 1e-9;

// How many free edges of a face are its own seams rather than openings.
kernel::Result<std::uint32_t> seam_allowance(Kernel& kernel, Handle face, const Surface& surface) {
  switch (surface.kind.index()) {
    case 0: return 0u;  // plane
    case 1:             // cylinder
    case 2:             // cone
    case 3: {           // sphere
      KAVRIN_TRY_ASSIGN(bounds, kernel.uv(face));
      // A surface that closes on itself in u has one seam, which would otherwise look like an
      // opening. A partial turn has none.
      return std::abs(bounds[1] - bounds[0]) >= FULL_TURN ? 1u : 0u;
    }
    default: return 2u;  // torus, other
  }
}

}  // namespace

// Counts surfaces and open edges first, since they decide whether the shape is closed, and the
// mass properties are asked for only then. Apart from an edge length, a failed kernel query ends
// the whole measurement.
kernel::Result<Facts> facts(Kernel& kernel, Handle shape) {
  Facts out;
  KAVRIN_TRY_ASSIGN(solids, kernel.subs(shape, ShapeKind::Solid));
  KAVRIN_TRY_ASSIGN(faces, kernel.subs(shape, ShapeKind::Face));
  KAVRIN_TRY_ASSIGN(edges, kernel.subs(shape, ShapeKind::Edge));

  std::vector<Surface> surfaces;
  surfaces.reserve(faces.size());
  for (Handle face : faces) {
    KAVRIN_TRY_ASSIGN(surface, kernel.surface(face));
    ++out.surfaces[std::string(kernel::count_name(surface))];
    surfaces.push_back(surface);
  }

  // Uses must be counted over all faces before a free edge can be recognised, hence the separate
  // loop below. Positions index the edges of the whole shape.
  std::vector<std::uint32_t> uses(edges.size(), 0);
  std::vector<std::vector<std::uint32_t>> face_edges;
  face_edges.reserve(faces.size());
  for (Handle face : faces) {
    KAVRIN_TRY_ASSIGN(positions, kernel.edges_of(shape, face));
    for (auto p : positions) {
      if (p < uses.size()) ++uses[p];
    }
    face_edges.push_back(std::move(positions));
  }

  std::uint64_t open = 0;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    std::uint32_t free = 0;
    for (auto p : face_edges[f]) {
      if (p >= uses.size() || uses[p] != 1) continue;
      const auto length = kernel.length(edges[p]);
      if (length.ok() && *length > EDGE_LENGTH) ++free;  // a failed query is not free
    }
    if (free == 0) continue;
    KAVRIN_TRY_ASSIGN(allowance, seam_allowance(kernel, faces[f], surfaces[f]));
    // The guard prevents unsigned wrap-around. A full cylinder side with three free edges, two
    // rims and a seam, adds 3 - 1 = 2 open edges; one with the seam alone adds none.
    open += free > allowance ? free - allowance : 0;
  }
  out.open_edges = open > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(open);

  std::uint64_t in_solids = 0;
  for (Handle solid : solids) {
    KAVRIN_TRY_ASSIGN(own, kernel.subs(solid, ShapeKind::Face));
    in_solids += own.size();
  }
  KAVRIN_TRY_ASSIGN(valid, kernel.valid(shape));
  out.valid = valid;
  KAVRIN_TRY_ASSIGN(bounds, kernel.bounds(shape));
  out.bounds = bounds;
  // A face outside every solid makes the sum over the solids smaller than the face count, so loose
  // faces keep the shape from being closed.
  out.closed = in_solids == faces.size() && out.open_edges == 0 && !solids.empty();

  // Moments, axes and volume are set for closed shapes only; otherwise they keep the values Facts
  // starts with.
  if (out.closed) {
    KAVRIN_TRY_ASSIGN(inertia, kernel.inertia(shape));
    const auto principal = math::principal(inertia);
    out.moments = principal.moments;
    out.axes = principal.axes;
    KAVRIN_TRY_ASSIGN(centre, kernel.centre(shape));
    out.centre = centre;
    KAVRIN_TRY_ASSIGN(volume, kernel.volume(shape));
    out.volume = volume;
  } else {
    // The bounds hold three minima followed by three maxima, so an open shape gets the middle of
    // its box as its centre.
    for (std::size_t i = 0; i < 3; ++i) out.centre[i] = kavrin_geom::midpoint(bounds[i], bounds[i + 3]);
  }
  out.solids = solids.size() > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(solids.size());
  KAVRIN_TRY_ASSIGN(area, kernel.area(shape));
  out.area = area;

  const double dx = bounds[3] - bounds[0], dy = bounds[4] - bounds[1], dz = bounds[5] - bounds[2];
  const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  KAVRIN_TRY_ASSIGN(found, rounds(kernel, shape, faces, surfaces, diagonal, out.closed && out.valid));
  out.rounds = std::move(found);
  return out;
}

}  // namespace kavrin_solid::read
