#include "changes.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kavrin_engine::drawing_changes_detail {
namespace {

namespace kind = kavrin_compare::kind;
using kavrin_model::contract::Box;
using kavrin_model::contract::SourceRefs;

const kavrin_inspect::Contour* contour_of(const DrawingSide& side,
                                          std::optional<std::size_t> index) {
  const auto& contours = side.read.analysis.contours;
  return index && *index < contours.size() ? &contours[*index] : nullptr;
}

std::optional<Box> box_of(const kavrin_inspect::Contour* contour) {
  if (!contour) return std::nullopt;
  const kavrin_inspect::Box& b = contour->bbox;
  return Box{b.min.x, b.min.y, b.max.x, b.max.y};
}

Value length_of(const kavrin_inspect::Contour* contour) {
  return contour ? known(contour->length) : empty_value();
}

Value layer_of(const kavrin_inspect::Contour* contour) {
  return contour ? known(contour->layer) : empty_value();
}

// What a reference to an entity holds besides its side and file: the entities of one drawing
// with equal keys have equal references.
struct EntityKey {
  std::uint64_t handle = 0;
  kavrin_geom::NameId layer = 0;
  bool operator==(const EntityKey&) const = default;
};

// The references of the last difference that had contours, with the keys of the entities they
// were made from: the copies of one block point to entities of equal keys, and their changes
// then share one list. Room for the next difference's keys and entities is kept with them.
struct LastPlaces {
  std::vector<EntityKey> a, b, next_a, next_b;
  SourceRefs refs;
  std::vector<std::uint64_t> entities, next_entities;  // those referred to, in the list's order
};

// Places and severity shared by the changes of one difference.
struct Where {
  SourceRefs refs;
  std::span<const std::uint64_t> entities;
  std::optional<Box> bbox_a, bbox_b;
  Severity severity = Severity::Change;

  // One reference per entity of each side's contour, which lists an entity once per segment.
  void refer(const DrawingSide& a, const kavrin_inspect::Contour* ca, const DrawingSide& b,
             const kavrin_inspect::Contour* cb, LastPlaces& last) {
    std::vector<std::uint32_t> scratch_a, scratch_b;
    const std::span<const std::uint32_t> on_a = once(ca, scratch_a), on_b = once(cb, scratch_b);
    last.next_entities.clear();
    keys(a, on_a, last.next_a, last.next_entities);
    keys(b, on_b, last.next_b, last.next_entities);
    if (last.next_a != last.a || last.next_b != last.b) {
      std::vector<SourceRef> list;
      list.reserve(last.next_entities.size());
      add_entity_refs(list, Side::A, a.file, a.read.drawing, on_a);
      add_entity_refs(list, Side::B, b.file, b.read.drawing, on_b);
      last.refs.hold(std::move(list));
      last.a.swap(last.next_a);
      last.b.swap(last.next_b);
    }
    last.entities.swap(last.next_entities);
    refs = last.refs;
    entities = last.entities;
  }

 private:
  // The contour's entities, each once; in `scratch` when the contour lists one twice in a row.
  static std::span<const std::uint32_t> once(const kavrin_inspect::Contour* contour,
                                             std::vector<std::uint32_t>& scratch) {
    if (!contour) return {};
    const auto& listed = contour->entities;
    if (std::adjacent_find(listed.begin(), listed.end()) == listed.end()) return listed;
    scratch.assign(listed.begin(), listed.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    return scratch;
  }
  // The keys of the entities that are the drawing's, as add_entity_refs takes them.
  static void keys(const DrawingSide& side, std::span<const std::uint32_t> indices,
                   std::vector<EntityKey>& out, std::vector<std::uint64_t>& kept) {
    const auto& entities = side.read.drawing.entities;
    out.clear();
    for (const std::uint64_t index : indices) {
      if (index >= entities.size()) continue;
      const kavrin_geom::Entity& entity = entities[static_cast<std::size_t>(index)];
      out.push_back({side.read.drawing.handle_id(entity), side.read.drawing.layer_id(entity)});
      kept.push_back(index);
    }
  }
};

struct Maker {
  const ChangeMaker& maker;
  const Where& where;
  ChangeList& list;

  void operator()(std::string_view code, Value before, Value after,
                  std::string_view confidence = "confidence.analytic") const {
    list.push_back(maker.make_sharing(code, std::move(before), std::move(after), where.refs,
                                      where.bbox_a, where.bbox_b, confidence, where.severity,
                                      where.entities));
  }
};

// The faults of both sides' contours, a flag per contour.
struct Defects {
  std::vector<char> a, b;
  static bool of(const std::vector<char>& flags, std::optional<std::size_t> contour) {
    return contour && *contour < flags.size() && flags[*contour];
  }
};

void difference(const ChangeMaker& maker, const DrawingSide& a, const DrawingSide& b, const Defects& defects,
                const kavrin_compare::Difference& d, double compare_abs_mm, LastPlaces& last,
                DrawingChanges& out) {
  // A difference on a faulty contour makes no change.
  if (Defects::of(defects.a, d.a) || Defects::of(defects.b, d.b)) return;
  const kavrin_inspect::Contour* ca = contour_of(a, d.a);
  const kavrin_inspect::Contour* cb = contour_of(b, d.b);
  Where where;
  where.refer(a, ca, b, cb, last);
  where.bbox_a = box_of(ca);
  where.bbox_b = box_of(cb);
  where.severity = d.minor ? Severity::Notice : Severity::Change;
  const Maker geometry{maker, where, out.geometry};

  if (const auto* e = std::get_if<kind::OutlineExtent>(&d.kind)) {
    geometry(e->axis == kavrin_compare::Axis::X ? "geometry.outline_extent_x"
                                                : "geometry.outline_extent_y",
             known(e->a), known(e->b));
  } else if (const auto* l = std::get_if<kind::Local>(&d.kind)) {
    if (l->distance) {
      geometry("geometry.local_difference", empty_value(), known(*l->distance),
               "confidence.residual_only");
    } else {
      geometry("geometry.local_difference", length_of(ca), length_of(cb));
    }
  } else if (const auto* diameter = std::get_if<kind::CircleDiameter>(&d.kind)) {
    geometry("geometry.circle_diameter", known(diameter->a), known(diameter->b));
  } else if (const auto* c = std::get_if<kind::CircleCentre>(&d.kind)) {
    // A small shift names its larger axis (x on a tie); a large one both.
    const double dx = std::fabs(c->b.x - c->a.x);
    const double dy = std::fabs(c->b.y - c->a.y);
    const bool y = dy > compare_abs_mm || dx < dy;
    if (dx > compare_abs_mm || dy <= dx) {
      geometry("geometry.circle_center_x", known(c->a.x), known(c->b.x));
    }
    if (y) geometry("geometry.circle_center_y", known(c->a.y), known(c->b.y));
  } else if (const auto* removed = std::get_if<kind::CircleRemoved>(&d.kind)) {
    geometry("geometry.circle_removed", known(2 * removed->radius), empty_value());
  } else if (const auto* added = std::get_if<kind::CircleAdded>(&d.kind)) {
    geometry("geometry.circle_added", empty_value(), known(2 * added->radius));
  } else if (std::holds_alternative<kind::ProcessLayer>(d.kind)) {
    Maker{maker, where, out.process}("process.layer", layer_of(ca), layer_of(cb),
                                     "confidence.layer_profile");
  }
}

Value text_value(const std::optional<std::string>& text) {
  return text ? known(*text) : empty_value();
}

}  // namespace

void changes(const ChangeMaker& maker, const DrawingSide& a, const DrawingSide& b,
             const kavrin_compare::Comparison& comparison, double compare_abs_mm,
             DrawingChanges& out) {
  if (!comparison.differences.empty()) {
    const Defects defects{defective_contours(a.read.analysis), defective_contours(b.read.analysis)};
    LastPlaces last;
    for (const kavrin_compare::Difference& d : comparison.differences)
      difference(maker, a, b, defects, d, compare_abs_mm, last, out);
  }
  for (const kavrin_compare::TextDifference& t : comparison.texts) {
    std::vector<SourceRef> refs;
    std::vector<std::uint64_t> entities;
    for (const auto& [side, drawn, entity] :
         {std::tuple{Side::A, &a, t.a}, std::tuple{Side::B, &b, t.b}}) {
      if (!entity) continue;
      const std::uint64_t index = *entity;
      add_entity_refs(refs, side, drawn->file, drawn->read.drawing, std::span(&index, 1),
                      &entities);
    }
    out.process.push_back(maker.make("process.text", text_value(t.before), text_value(t.after),
                                     std::move(refs), std::nullopt, std::nullopt,
                                     "confidence.analytic", Severity::Change, entities));
  }
  out.geometry.shrink_to_fit();
  out.process.shrink_to_fit();
}

}  // namespace kavrin_engine::drawing_changes_detail
