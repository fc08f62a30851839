#include "changes.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kavrin_engine::drawing_changes_detail {
namespace {

namespace kind = kavrin_compare::kind;
using kavrin_model::contract::Box;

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

// Places and severity shared by the changes of one difference.
struct Where {
  std::vector<SourceRef> refs;
  std::vector<std::uint64_t> entities;
  std::optional<Box> bbox_a, bbox_b;
  Severity severity = Severity::Change;

  // One reference per entity of each side's contour, which lists an entity once per segment;
  // room for both sides is made at once, as the change keeps the list.
  void refer(const DrawingSide& a, const kavrin_inspect::Contour* ca, const DrawingSide& b,
             const kavrin_inspect::Contour* cb) {
    const std::size_t count = distinct(ca) + distinct(cb);
    refs.reserve(count);
    entities.reserve(count);
    refer(Side::A, a, ca);
    refer(Side::B, b, cb);
  }
  void add(Side side, const DrawingSide& drawn, std::span<const std::uint64_t> indices) {
    add_entity_refs(refs, side, drawn.file, drawn.read.drawing, indices, &entities);
  }

 private:
  static std::size_t distinct(const kavrin_inspect::Contour* contour) {
    if (!contour || contour->entities.empty()) return 0;
    const auto& listed = contour->entities;
    std::size_t count = 1;
    for (std::size_t i = 1; i < listed.size(); ++i) count += listed[i] != listed[i - 1];
    return count;
  }
  void refer(Side side, const DrawingSide& drawn, const kavrin_inspect::Contour* contour) {
    if (!contour) return;
    const auto& listed = contour->entities;
    if (std::adjacent_find(listed.begin(), listed.end()) == listed.end()) {
      add(side, drawn, listed);
      return;
    }
    std::vector<std::uint64_t> once(listed.begin(), listed.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    add(side, drawn, once);
  }
};

struct Maker {
  const ChangeMaker& maker;
  Where& where;
  std::vector<Change>& list;

  // The last change of a difference takes its references; one before it takes a copy.
  void operator()(std::string_view code, Value before, Value after,
                  std::string_view confidence = "confidence.analytic", bool last = true) const {
    list.push_back(maker.make(code, std::move(before), std::move(after),
                              last ? std::move(where.refs) : where.refs, where.bbox_a,
                              where.bbox_b, confidence, where.severity, where.entities));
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
                const kavrin_compare::Difference& d, double compare_abs_mm, DrawingChanges& out) {
  // A difference on a faulty contour makes no change.
  if (Defects::of(defects.a, d.a) || Defects::of(defects.b, d.b)) return;
  const kavrin_inspect::Contour* ca = contour_of(a, d.a);
  const kavrin_inspect::Contour* cb = contour_of(b, d.b);
  Where where;
  where.refer(a, ca, b, cb);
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
      geometry("geometry.circle_center_x", known(c->a.x), known(c->b.x), "confidence.analytic",
               !y);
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
    // Mostly one change a difference: room for them at once, not in doublings of a long list.
    out.geometry.reserve(out.geometry.size() + comparison.differences.size());
    const Defects defects{defective_contours(a.read.analysis), defective_contours(b.read.analysis)};
    for (const kavrin_compare::Difference& d : comparison.differences)
      difference(maker, a, b, defects, d, compare_abs_mm, out);
  }
  for (const kavrin_compare::TextDifference& t : comparison.texts) {
    Where where;
    for (const auto& [side, drawn, entity] :
         {std::tuple{Side::A, &a, t.a}, std::tuple{Side::B, &b, t.b}}) {
      if (!entity) continue;
      const std::uint64_t index = *entity;
      where.add(side, *drawn, std::span(&index, 1));
    }
    Maker{maker, where, out.process}("process.text", text_value(t.before), text_value(t.after));
  }
}

}  // namespace kavrin_engine::drawing_changes_detail
