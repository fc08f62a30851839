#pragma once
// Segments: the straight lines, arcs, circles and sampled curves of a drawing in millimetres,
// each tagged with its entity and the process of its layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/curve.hpp"
#include "kavrin_inspect/issue.hpp"
#include "kavrin_inspect/prim.hpp"
#include "kavrin_inspect/profile.hpp"
#include "kavrin_inspect/tolerances.hpp"

namespace kavrin_inspect {

// The alternative's index is the geometry's tag.
struct Geo {
  struct Line {
    bool operator==(const Line&) const = default;
  };
  struct Arc {
    double radius = 0;
    double start_deg = 0;  // the end from which the arc runs counter-clockwise; not reduced
    double sweep = 0;      // radians, positive
    Point centre;
    bool operator==(const Arc&) const = default;
  };
  struct Circle {
    double radius = 0;
    Point centre;
    bool operator==(const Circle&) const = default;
  };
  // Shared between a segment and its copies.
  using Curve = std::shared_ptr<const curve::Curve>;

  using Variant = std::variant<Line, Arc, Circle, Curve>;
  template <class G>
  static constexpr std::size_t tag = [] {
    if constexpr (std::is_same_v<G, Line>) return 0;
    if constexpr (std::is_same_v<G, Arc>) return 1;
    if constexpr (std::is_same_v<G, Circle>) return 2;
    if constexpr (std::is_same_v<G, Curve>) return 3;
  }();

  Variant variant;
};

struct Seg {
  Seg() = default;
  Seg(Geo g, std::size_t of_entity, Point from, Point to, std::uint8_t of_process)
      : geo(std::move(g)), start(from), end(to), entity(static_cast<std::uint32_t>(of_entity)),
        process(of_process) {}

  Geo geo;
  Point start;  // for an arc its counter-clockwise start
  Point end;    // for a circle the same point as start
  // Index into the drawing's entities; segments() stops on a drawing of 2^32 entities or more.
  std::uint32_t entity = 0;
  std::uint8_t process = 0;  // a Process value, or `unassigned`

  // Points whose bounding box is the segment's.
  std::vector<Point> extent() const;
  // The segment as a primitive, from start to end when forward, else from end to start.
  Prim prim(bool forward) const;
  // Points that follow the segment within tolerances::flatten_chord, from start to end; a circle
  // or an arc takes at most max_intervals intervals.
  std::vector<Point> flatten(std::size_t max_intervals = tolerances::max_intervals) const;
  // The number of intervals flatten would take without a bound (a curve's are fixed).
  double wanted_intervals() const;
  double length() const;
};

// Segments held compactly: a record of 40 bytes each (ends, entity, place of its geometry) with
// its kind and process beside it in 2 bytes, the geometry of arcs, circles and curves beside the
// records, so that a line holds only what a line needs. Reading one gives the whole segment.
class SegList {
 public:
  // The upper bounds of what will be added, so that no list grows.
  struct Room {
    std::size_t segs = 0, arcs = 0, circles = 0, curves = 0;
  };

  SegList() = default;
  SegList(const std::vector<Seg>& segs);  // NOLINT: a list of whole segments reads as one
  operator std::vector<Seg>() const;      // NOLINT

  void reserve(const Room& room);
  void push_back(const Seg& s);
  // Removes the segments for which drop(const Seg&) holds, keeping the order of the others.
  template <class Drop>
  void erase_if(Drop&& drop) {
    std::size_t to = 0;
    for (std::size_t k = 0; k < records_.size(); ++k) {
      if (drop((*this)[k])) continue;
      records_[to] = records_[k];
      tags_[to++] = tags_[k];
    }
    records_.resize(to);
    tags_.resize(to);
  }

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Seg operator[](std::size_t k) const;
  Point start(std::size_t k) const { return records_[k].start; }
  Point end(std::size_t k) const { return records_[k].end; }
  std::uint32_t entity(std::size_t k) const { return records_[k].entity; }
  std::uint8_t process(std::size_t k) const { return tags_[k].process; }
  // The Geo tag of segment k.
  std::size_t kind(std::size_t k) const { return tags_[k].kind; }
  template <class G>
  bool holds(std::size_t k) const {
    return kind(k) == Geo::tag<G>;
  }
  // The geometry of segment k when it is an arc, circle or curve as asked, else null.
  template <class G>
  const G* get_if(std::size_t k) const {
    if (!holds<G>(k)) return nullptr;
    if constexpr (std::is_same_v<G, Geo::Arc>) return &arcs_[records_[k].at];
    if constexpr (std::is_same_v<G, Geo::Circle>) return &circles_[records_[k].at];
    if constexpr (std::is_same_v<G, Geo::Curve>) return &curves_[records_[k].at];
  }

 private:
  struct Record {
    Point start;
    Point end;
    std::uint32_t entity = 0;
    std::uint32_t at = 0;  // of a non-line, its place in the list of its kind
  };
  struct Tag {
    std::uint8_t kind = 0;
    std::uint8_t process = 0;
  };
  std::vector<Record> records_;
  std::vector<Tag> tags_;  // beside the records, which they would widen to 48 bytes
  std::vector<Geo::Arc> arcs_;
  std::vector<Geo::Circle> circles_;
  std::vector<Geo::Curve> curves_;
};

// The cut and etch segments of a drawing, every length multiplied by `scale` to reach
// millimetres. Appends a hidden_content finding (entities hidden from view, and those whose
// geometry is not finite, is too large to measure or cannot be sampled within the work bounds) and one layer_unassigned
// finding per layer that `layers` does not name.
SegList segments(double scale, const kavrin_geom::Drawing& drawing, const LayerMap& layers,
                 std::vector<Issue>& issues);

}  // namespace kavrin_inspect
