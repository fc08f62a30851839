#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "../geometry.hpp"
#include "../overloaded.hpp"
#include "extent.hpp"
#include "kavrin_inspect/segment.hpp"
#include "kavrin_model/result.hpp"
#include "pieces.hpp"

namespace kavrin_inspect {
namespace {

namespace shape = kavrin_geom::shape;

bool gives_segments(const kavrin_geom::Entity& entity) {
  return !entity.holds<shape::Text>() && !entity.holds<shape::Point>() && !entity.holds<shape::Annotation>();
}

std::uint32_t saturated_count(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The entities and extents that a finding gathers.
struct Gathered {
  std::vector<std::uint32_t> entities;
  Bounds bounds;
};

// At least what the entities give: a segment for each edge of a polyline, at most one for every
// other entity; an arc for each bulge, one of its kind for an arc, circle or spline, and one of
// each kind for an ellipse; so that no list grows.
SegList::Room most_segments(const kavrin_geom::Drawing& drawing) {
  SegList::Room room;
  for (const kavrin_geom::Entity& entity : drawing.entities) {
    entity.visit(Overloaded{
                   [&](const shape::Polyline& p) {
                     room.segs += p.vertices.size();
                     for (const kavrin_geom::Vertex& v : p.vertices) room.arcs += v.bulge != 0;
                   },
                   [&](const shape::Arc&) { ++room.segs, ++room.arcs; },
                   [&](const shape::Circle&) { ++room.segs, ++room.circles; },
                   [&](const shape::Spline&) { ++room.segs, ++room.curves; },
                   [&](const shape::Ellipse&) { ++room.segs, ++room.arcs, ++room.circles, ++room.curves; },
                   [&](const auto&) { ++room.segs; },
               });
  }
  return room;
}

}  // namespace

SegList segments(double scale, const kavrin_geom::Drawing& drawing, const LayerMap& layers,
                 std::vector<Issue>& issues) {
  const std::unordered_set<std::string_view> hidden_layers(drawing.hidden_layers.begin(),
                                                           drawing.hidden_layers.end());
  if (drawing.entities.size() > std::numeric_limits<std::uint32_t>::max())
    kavrin_model::fatal("segments: more entities than a segment numbers");
  curve::SplineWork work{tolerances::spline_drawing_work};
  SegList out;
  out.reserve(most_segments(drawing));
  Gathered hidden;
  std::map<std::string_view, Gathered> unassigned_layers;
  std::vector<Seg> made;  // the pieces of one entity
  // The latest layer looked up, since entities come in runs of one layer.
  struct Layer {
    kavrin_geom::NameId id;
    std::uint8_t process;
    bool hidden;
  };
  std::optional<Layer> looked_up;

  for (std::size_t i = 0; i < drawing.entities.size(); ++i) {
    const kavrin_geom::Entity& entity = drawing.entities[i];
    if (entity.paper_space || !gives_segments(entity)) continue;
    const kavrin_geom::NameId layer_id = drawing.layer_id(entity);
    const std::string_view layer_name = drawing.names[layer_id];
    if (!looked_up || looked_up->id != layer_id) {
      const auto found = layers.find(layer_name);
      looked_up = Layer{layer_id, found == layers.end() ? unassigned : static_cast<std::uint8_t>(found->second),
                        hidden_layers.contains(layer_name)};
    }
    const std::uint8_t process = looked_up->process;
    if (process == static_cast<std::uint8_t>(Process::Ignore)) continue;
    const bool is_hidden = !entity.visible || looked_up->hidden;

    const bool sampled = pieces(entity, scale, i, process, work, made);
    const bool usable =
        sampled && std::all_of(made.begin(), made.end(), [](const Seg& s) { return measurable(s); });
    // Content that cannot be measured is set aside as content hidden from view is.
    if (is_hidden || !usable) {
      hidden.entities.push_back(static_cast<std::uint32_t>(i));
      if (sampled)
        for (const Seg& s : made) add_extent(hidden.bounds, s);
      continue;
    }
    if (process == unassigned) {
      if (made.empty()) continue;
      Gathered& layer = unassigned_layers[layer_name];
      for (const Seg& s : made) {
        layer.entities.push_back(static_cast<std::uint32_t>(i));
        add_extent(layer.bounds, s);
      }
      continue;
    }
    for (const Seg& s : made) out.push_back(s);
  }

  if (!hidden.entities.empty()) {
    const std::uint32_t count = saturated_count(hidden.entities.size());
    issues.push_back({{IssueKind::HiddenContent{count}}, std::move(hidden.entities), hidden.bounds.box()});
  }
  for (auto& [name, layer] : unassigned_layers)
    issues.push_back({{IssueKind::LayerUnassigned{std::string(name)}}, std::move(layer.entities),
                      layer.bounds.box()});
  return out;
}

}  // namespace kavrin_inspect
