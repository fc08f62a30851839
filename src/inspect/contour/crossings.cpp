#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "../geometry.hpp"
#include "box_index.hpp"
#include "build.hpp"

namespace kavrin_inspect::contours {
namespace {

// Contours with more edges than this find their candidate pairs through a BoxIndex.
constexpr std::size_t small_contour = 256;

struct Edge {
  Point p;
  Point r;  // from p to the far end
  Box box;  // widened
  std::size_t step;
  bool first;  // of its step's flattening
  bool last;
};

struct StepInfo {
  std::uint32_t entity;
  std::size_t from, to;  // nodes of departure and arrival
  bool curve;
  Box box;               // of its flattening, widened
  std::size_t edges_begin, edges_end;
};

struct EntityPair {
  std::uint32_t a, b;
  bool operator==(const EntityPair&) const = default;
};
struct EntityPairHash {
  std::size_t operator()(const EntityPair& k) const {
    const std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x7F4A7C159E3779B9ull);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

// The edges of a closed contour, and which pairs of them are tested; one list serves the loops
// one after the other, keeping its room.
class LoopEdges {
 public:
  void assign(const SegList& segs, std::span<const Index32> nodes, const Loop& loop,
              std::size_t max_intervals) {
    // Every step's flattening in the direction of travel, one after the other.
    std::vector<Point>& points = points_;
    std::vector<std::size_t>& begins = begins_;
    points.clear();
    begins.clear();
    edges_.clear();
    steps_.clear();
    double size = 0;
    for (const Step& step : loop.steps) {
      begins.push_back(points.size());
      if (segs.holds<Geo::Line>(step.seg)) {
        points.push_back(step.forward ? segs.start(step.seg) : segs.end(step.seg));
        points.push_back(step.forward ? segs.end(step.seg) : segs.start(step.seg));
      } else {
        std::vector<Point> flat = segs[step.seg].flatten(max_intervals);
        if (!step.forward) std::reverse(flat.begin(), flat.end());
        points.insert(points.end(), flat.begin(), flat.end());
      }
    }
    begins.push_back(points.size());
    for (Point p : points) size = std::fmax(size, std::fmax(std::fabs(p.x), std::fabs(p.y)));
    const double margin = tolerances::index_margin * (1 + size);

    edges_.reserve(points.size());
    for (std::size_t k = 0; k < loop.steps.size(); ++k) {
      const Step& step = loop.steps[k];
      const std::size_t start = nodes[2 * std::size_t{step.seg}];
      const std::size_t end = nodes[2 * std::size_t{step.seg} + 1];
      const std::span<const Point> flat = std::span(points).subspan(begins[k], begins[k + 1] - begins[k]);
      StepInfo info{segs.entity(step.seg), step.forward ? start : end, step.forward ? end : start,
                    segs.holds<Geo::Curve>(step.seg), widened(box_of(flat), margin),
                    edges_.size(), 0};
      for (std::size_t i = 0; i + 1 < flat.size(); ++i) {
        const Box box{{std::fmin(flat[i].x, flat[i + 1].x), std::fmin(flat[i].y, flat[i + 1].y)},
                      {std::fmax(flat[i].x, flat[i + 1].x), std::fmax(flat[i].y, flat[i + 1].y)}};
        edges_.push_back({flat[i], flat[i + 1] - flat[i], widened(box, margin), k, i == 0, i + 2 == flat.size()});
      }
      info.edges_end = edges_.size();
      steps_.push_back(info);
    }
  }

  std::size_t size() const { return edges_.size(); }
  const Edge& edge(std::size_t i) const { return edges_[i]; }
  const StepInfo& step_of(std::size_t i) const { return steps_[edges_[i].step]; }
  std::span<const StepInfo> steps() const { return steps_; }
  std::vector<Box> boxes() const {
    std::vector<Box> out;
    for (const Edge& e : edges_) out.push_back(e.box);
    return out;
  }

  // Edges of one segment are tested only along a curve, and never when they follow each other;
  // edges of two segments that share a node are tested only when both segments come from one
  // entity, and never when both end at the shared node.
  bool tested(std::size_t i, std::size_t j) const {
    const Edge& a = edges_[i];
    const Edge& b = edges_[j];
    const StepInfo& s = steps_[a.step];
    const StepInfo& t = steps_[b.step];
    if (a.step == b.step) return s.curve && j != i + 1 && !(a.first && b.last && s.from == s.to);
    const bool share_from = s.from == t.from || s.from == t.to;
    const bool share_to = s.to == t.from || s.to == t.to;
    if (!share_from && !share_to) return true;
    if (s.entity != t.entity) return false;
    const auto meet = [&](std::size_t node) {
      const bool a_there = (a.first && s.from == node) || (a.last && s.to == node);
      const bool b_there = (b.first && t.from == node) || (b.last && t.to == node);
      return a_there && b_there;
    };
    return !(share_from && meet(s.from)) && !(share_to && meet(s.to));
  }

 private:
  std::vector<Edge> edges_;
  std::vector<StepInfo> steps_;
  std::vector<Point> points_;        // the flattenings of the steps, in order
  std::vector<std::size_t> begins_;  // where each step's flattening begins in points_
};

std::optional<Point> crossing(const Edge& a, const Edge& b) {
  const double d = cross(a.r, b.r);
  if (d == 0) return std::nullopt;
  const Point qp = b.p - a.p;
  const double u = cross(qp, b.r) / d;
  const double v = cross(qp, a.r) / d;
  constexpr double lo = tolerances::crossing;
  constexpr double hi = 1 - tolerances::crossing;
  if (!(lo < u && u < hi && lo < v && v < hi)) return std::nullopt;
  return a.p + u * a.r;
}

class CrossingFinder {
 public:
  explicit CrossingFinder(std::vector<Issue>& issues) : issues_(issues) {}

  // Edge pairs in ascending order (i, then j): the first crossing of each entity pair not yet
  // reported raises its finding.
  void search(const LoopEdges& edges) {
    std::vector<std::uint32_t>& entities = entities_;
    entities.clear();
    for (const StepInfo& s : edges.steps()) entities.push_back(s.entity);
    std::sort(entities.begin(), entities.end());
    const auto distinct = static_cast<std::size_t>(std::unique(entities.begin(), entities.end()) - entities.begin());
    const std::size_t possible = distinct * (distinct + 1) / 2;
    std::size_t raised = 0;

    std::optional<BoxIndex> index;
    if (edges.size() > small_contour) index.emplace(edges.boxes());
    std::vector<std::pair<std::size_t, Point>>& hits = hits_;
    for (std::size_t i = 0; i < edges.size() && raised < possible; ++i) {
      hits.clear();
      const Edge& a = edges.edge(i);
      const auto consider = [&](std::size_t j) {
        if (j <= i || !overlap(a.box, edges.edge(j).box)) return;
        if (!edges.tested(i, j) || reported_.contains(pair_of(edges, i, j))) return;
        if (const auto x = crossing(a, edges.edge(j))) hits.push_back({j, *x});
      };
      if (index) {
        index->visit(a.box, consider);
      } else {
        for (const StepInfo& s : edges.steps().subspan(a.step))
          if (overlap(a.box, s.box))
            for (std::size_t j = s.edges_begin; j < s.edges_end; ++j) consider(j);
      }
      std::sort(hits.begin(), hits.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      for (const auto& [j, x] : hits) {
        const EntityPair key = pair_of(edges, i, j);
        if (!reported_.insert(key).second) continue;
        issues_.push_back({{IssueKind::SelfIntersection{}}, {key.a, key.b}, {x, x}});
        ++raised;
      }
    }
  }

 private:
  static EntityPair pair_of(const LoopEdges& edges, std::size_t i, std::size_t j) {
    const std::uint32_t a = edges.step_of(i).entity;
    const std::uint32_t b = edges.step_of(j).entity;
    return {std::min(a, b), std::max(a, b)};
  }

  std::vector<Issue>& issues_;
  std::unordered_set<EntityPair, EntityPairHash> reported_;
  // Reused from one loop to the next: its entities, and the crossings of one edge.
  std::vector<std::uint32_t> entities_;
  std::vector<std::pair<std::size_t, Point>> hits_;
};

}  // namespace

void raise_crossings(const SegList& segs, std::span<const Index32> nodes,
                     std::span<const Loop> loops, std::size_t max_intervals,
                     std::vector<Issue>& issues) {
  CrossingFinder finder(issues);
  LoopEdges edges;
  for (const Loop& loop : loops) {
    // A lone circle, arc or line has no pair of edges to test.
    if (loop.steps.size() == 1 && !segs.holds<Geo::Curve>(loop.steps[0].seg))
      continue;
    edges.assign(segs, nodes, loop, max_intervals);
    finder.search(edges);
  }
}

}  // namespace kavrin_inspect::contours
