#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "../geometry.hpp"
#include "../segment/extent.hpp"
#include "build.hpp"

namespace kavrin_inspect::contours {
namespace {

std::uint32_t saturated(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

EntityIndices sorted_entities(const SegList& segs, std::span<const std::size_t> positions) {
  EntityIndices entities;
  entities.reserve(positions.size());
  for (std::size_t pos : positions) entities.push_back(segs.entity(pos));
  std::sort(entities.begin(), entities.end());
  return entities;
}

// The layer name of each entity, made once per layer of the drawing and shared by its contours.
class LayerNames {
 public:
  explicit LayerNames(const EntityLayers& layers) : layers_(layers) {}
  const LayerName& of(std::size_t entity) {
    const kavrin_geom::NameId id = layers_.of(entity);
    if (last_ && last_->first == id) return last_->second;
    auto [at, added] = made_.try_emplace(id);
    if (added) at->second = LayerName(layers_.drawing.names[id]);
    last_ = &*at;
    return at->second;
  }

 private:
  const EntityLayers& layers_;
  std::unordered_map<kavrin_geom::NameId, LayerName> made_;
  const std::pair<const kavrin_geom::NameId, LayerName>* last_ = nullptr;  // the latest asked for
};

void remove_repeats(std::vector<std::uint32_t>& sorted) {
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

double bulge_term(const SegList& segs, std::size_t pos) {
  if (const auto* arc = segs.get_if<Geo::Arc>(pos))
    return (arc->sweep - std::sin(arc->sweep)) * arc->radius * arc->radius / 2;
  if (const auto* curve = segs.get_if<Geo::Curve>(pos)) return (*curve)->area;
  return 0;
}

// The members of one process (kept segments that are not circles), their nodes renumbered
// densely in ascending order, and for each node the members that end there.
class Graph {
 public:
  Graph(std::span<const Index32> nodes, std::vector<Index32> members)
      : nodes_(nodes), members_(std::move(members)) {
    constexpr Index32 unmarked = std::numeric_limits<Index32>::max();
    // Node ids are point indices: marked, then numbered in ascending order.
    std::vector<Index32> dense(nodes.size(), unmarked);
    for (std::size_t pos : members_) dense[nodes[2 * pos]] = dense[nodes[2 * pos + 1]] = 0;
    for (Index32& mark : dense)
      if (mark != unmarked) mark = static_cast<Index32>(node_count_++);
    start_.reserve(members_.size());
    end_.reserve(members_.size());
    for (std::size_t pos : members_) {
      start_.push_back(dense[nodes[2 * pos]]);
      end_.push_back(dense[nodes[2 * pos + 1]]);
    }
    dense = {};
    offsets_.assign(node_count_ + 1, 0);
    for (std::size_t m = 0; m < members_.size(); ++m) {
      ++offsets_[start_[m] + 1];
      if (end_[m] != start_[m]) ++offsets_[end_[m] + 1];
    }
    for (std::size_t d = 0; d < node_count_; ++d) offsets_[d + 1] += offsets_[d];
    lists_.resize(offsets_.back());
    std::vector<Index32> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t m = 0; m < members_.size(); ++m) {
      lists_[fill[start_[m]]++] = static_cast<Index32>(m);
      if (end_[m] != start_[m]) lists_[fill[end_[m]]++] = static_cast<Index32>(m);
    }
  }

  std::size_t node_count() const { return node_count_; }
  std::size_t member_count() const { return members_.size(); }
  std::size_t position(std::size_t m) const { return members_[m]; }
  // The point index naming node d, read through the first member that ends there.
  std::size_t node_id(std::size_t d) const {
    const std::size_t m = lists_[offsets_[d]];
    return nodes_[2 * std::size_t{members_[m]} + (start_[m] == d ? 0 : 1)];
  }
  std::size_t start(std::size_t m) const { return start_[m]; }
  std::size_t end(std::size_t m) const { return end_[m]; }
  std::span<const Index32> at(std::size_t d) const {
    return std::span(lists_).subspan(offsets_[d], offsets_[d + 1] - offsets_[d]);
  }
  // Segment ends at a node: a member with both ends there counts twice.
  std::size_t ends(std::size_t d) const {
    std::size_t n = 0;
    for (std::size_t m : at(d)) n += start_[m] == end_[m] ? 2 : 1;
    return n;
  }
  std::size_t list_begin(std::size_t d) const { return offsets_[d]; }
  std::size_t list_end(std::size_t d) const { return offsets_[d + 1]; }
  std::size_t listed(std::size_t i) const { return lists_[i]; }

 private:
  std::span<const Index32> nodes_;
  std::vector<Index32> members_;
  std::size_t node_count_ = 0;
  std::vector<Index32> start_, end_;
  std::vector<Index32> offsets_;
  std::vector<Index32> lists_;
};

class ProcessBuilder {
 public:
  ProcessBuilder(Process process, const SegList& segs, const Graph& graph,
                 LayerNames& layers, std::vector<Contour>& contours,
                 std::vector<Loop>& loops, std::vector<Issue>& issues)
      : process_(process), segs_(segs), g_(graph), layers_(layers), contours_(contours),
        loops_(loops), issues_(issues), cursor_(graph.node_count()), taken_(graph.member_count(), false) {
    for (std::size_t d = 0; d < g_.node_count(); ++d) cursor_[d] = static_cast<Index32>(g_.list_begin(d));
  }

  void raise_branching() {
    for (std::size_t d = 0; d < g_.node_count(); ++d) {
      const auto listed = g_.at(d);
      if (listed.size() < 3) continue;
      std::vector<std::uint32_t> entities;
      for (std::size_t m : listed) entities.push_back(segs_.entity(g_.position(m)));
      std::sort(entities.begin(), entities.end());
      remove_repeats(entities);
      const Point at = point_of(segs_, g_.node_id(d));
      issues_.push_back({{IssueKind::Branching{saturated(listed.size())}}, std::move(entities), {at, at}});
    }
  }

  // Components in the order of their first member, each with its members ascending. They are
  // counted first (and the closed ones), so that the contour and loop lists take room for all of
  // them at once, then gathered again one at a time.
  void build_components() {
    const std::size_t n = g_.member_count();
    std::vector<bool> seen(n, false);
    std::vector<Index32> members;
    std::size_t count = 0, closed = 0;
    for (std::size_t first = 0; first < n; ++first) {
      if (seen[first]) continue;
      gather(first, seen, members);
      ++count;
      closed += std::all_of(members.begin(), members.end(), [&](std::size_t m) {
        return g_.ends(g_.start(m)) == 2 && g_.ends(g_.end(m)) == 2;
      });
    }
    contours_.reserve(contours_.size() + count);
    loops_.reserve(loops_.size() + closed);
    seen.assign(n, false);
    for (std::size_t first = 0; first < n; ++first) {
      if (seen[first]) continue;
      gather(first, seen, members);
      std::sort(members.begin(), members.end());
      add_component(members);
    }
  }

 private:
  // The members joined with `first` through shared nodes, none of them seen before, into
  // `members` in no particular order; each is marked seen.
  void gather(std::size_t first, std::vector<bool>& seen, std::vector<Index32>& members) const {
    members.assign(1, static_cast<Index32>(first));
    seen[first] = true;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const std::size_t m = members[k];
      for (std::size_t d : {g_.start(m), g_.end(m)}) {
        for (const Index32 other : g_.at(d)) {
          if (seen[other]) continue;
          seen[other] = true;
          members.push_back(other);
        }
      }
    }
  }

  void add_component(std::span<const Index32> members) {
    std::vector<std::size_t>& node_list = node_list_;
    node_list.clear();
    for (std::size_t m : members) {
      node_list.push_back(g_.start(m));
      node_list.push_back(g_.end(m));
    }
    std::sort(node_list.begin(), node_list.end());
    node_list.erase(std::unique(node_list.begin(), node_list.end()), node_list.end());
    const bool closed = std::all_of(node_list.begin(), node_list.end(),
                                    [&](std::size_t d) { return g_.ends(d) == 2; });
    Steps walk = walk_from(members, node_list);
    const bool chain = walk.size() == members.size();

    std::vector<std::size_t>& positions = positions_;
    positions.clear();
    for (std::size_t m : members) positions.push_back(g_.position(m));
    Contour contour;
    contour.entities = sorted_entities(segs_, positions);
    contour.layer = layers_.of(static_cast<std::size_t>(contour.entities.front()));
    if (chain) {
      chain_prims(walk, closed);
    } else {
      branching_prims(positions);
    }
    contour.prims = prims_;
    Bounds bounds;
    for (std::size_t pos : positions) {
      const Seg s = segs_[pos];
      contour.length += s.length();
      add_extent(bounds, s);
    }
    contour.bbox = bounds.box();
    contour.closed = closed;
    contour.process = process_;
    if (closed) {
      contour.area = std::fabs(signed_area(walk, segs_.start(positions.front())));
      loops_.push_back({contours_.size(), std::move(walk)});
    } else if (process_ == Process::Cut) {
      raise_open(node_list);
    }
    contours_.push_back(std::move(contour));
  }

  // The chain walk: from the smallest node with one segment end (or the first segment), always
  // on along the first listed segment not yet taken.
  Steps walk_from(std::span<const Index32> members, const std::vector<std::size_t>& node_list) {
    std::size_t first = members.front();
    bool forward = true;
    for (std::size_t d : node_list) {
      if (g_.ends(d) != 1) continue;
      first = g_.at(d).front();
      forward = g_.start(first) == d;
      break;
    }
    Steps walk;
    walk.reserve(members.size());
    std::size_t m = first;
    while (true) {
      taken_[m] = true;
      walk.push_back({g_.position(m), forward});
      const std::size_t at = forward ? g_.end(m) : g_.start(m);
      Index32& c = cursor_[at];
      while (c < g_.list_end(at) && taken_[g_.listed(c)]) ++c;
      if (c == g_.list_end(at)) break;
      m = g_.listed(c);
      forward = g_.start(m) == at;
    }
    return walk;
  }

  // The primitives of a chain, into prims_.
  void chain_prims(std::span<const Step> walk, bool closed) {
    std::vector<Prim>& prims = prims_;
    prims.clear();
    for (const Step& step : walk) {
      Prim p = segs_[step.seg].prim(step.forward);
      if (!prims.empty()) {
        if (auto j = Prim::joined(prims.back(), p)) {
          prims.back() = std::move(*j);
          continue;
        }
      }
      prims.push_back(std::move(p));
    }
    if (!closed) return;
    while (prims.size() >= 2) {
      auto j = Prim::joined(prims.back(), prims.front());
      if (!j) break;
      prims.front() = std::move(*j);
      prims.pop_back();
    }
    if (prims.size() == 1) {
      if (const auto* arc = std::get_if<Prim::Arc>(&prims.front().variant))
        if (distance(arc->a, arc->b) <= tolerances::merge) prims.front() = Prim{Prim::Circle{arc->r, arc->c}};
    }
  }

  // One primitive per segment, into prims_.
  void branching_prims(const std::vector<std::size_t>& positions) {
    prims_.clear();
    for (std::size_t pos : positions) prims_.push_back(segs_[pos].prim(true));
  }

  double signed_area(std::span<const Step> walk, Point origin) const {
    double sum = 0;
    for (const Step& step : walk) {
      const Point q = step.forward ? segs_.start(step.seg) : segs_.end(step.seg);
      const Point p = step.forward ? segs_.end(step.seg) : segs_.start(step.seg);
      sum += 0.5 * cross(q - origin, p - origin);
      const double bulge = bulge_term(segs_, step.seg);
      sum += step.forward ? bulge : -bulge;
    }
    return sum;
  }

  void raise_open(const std::vector<std::size_t>& node_list) {
    std::vector<Point>& dangling = dangling_;
    std::vector<std::uint32_t>& entities = entities_;
    dangling.clear();
    entities.clear();
    for (std::size_t d : node_list) {
      if (g_.ends(d) != 1) continue;
      dangling.push_back(point_of(segs_, g_.node_id(d)));
      for (std::size_t m : g_.at(d)) entities.push_back(segs_.entity(g_.position(m)));
    }
    if (dangling.empty()) return;
    std::sort(entities.begin(), entities.end());
    remove_repeats(entities);
    const Box box = box_of(dangling);
    issues_.push_back({{IssueKind::OpenContour{smallest_distance(std::span(dangling))}}, entities, box});
  }

  Process process_;
  const SegList& segs_;
  const Graph& g_;
  LayerNames& layers_;
  std::vector<Contour>& contours_;
  std::vector<Loop>& loops_;
  std::vector<Issue>& issues_;
  std::vector<Index32> cursor_;
  std::vector<bool> taken_;
  std::vector<Prim> prims_;  // those of the contour being made
  // Of the component being added, reused from one to the next: its nodes and its positions, and
  // an open one's dangling ends and their entities.
  std::vector<std::size_t> node_list_, positions_;
  std::vector<Point> dangling_;
  std::vector<std::uint32_t> entities_;
};

void add_circle(const SegList& segs, std::size_t pos, Process process,
                LayerNames& layers, std::vector<Contour>& contours, std::vector<Loop>& loops) {
  const Seg s = segs[pos];
  const double r = std::get<Geo::Circle>(s.geo.variant).radius;
  Contour contour;
  contour.entities = {s.entity};
  contour.layer = layers.of(s.entity);
  contour.prims = {s.prim(true)};
  contour.area = std::numbers::pi * r * r;
  contour.length = full_turn * r;
  Bounds bounds;
  add_extent(bounds, s);
  contour.bbox = bounds.box();
  contour.closed = true;
  contour.process = process;
  loops.push_back({contours.size(), {{pos, true}}});
  contours.push_back(std::move(contour));
}

}  // namespace

void build_process(Process process, const SegList& segs, std::span<const Index32> nodes,
                   std::vector<Index32> kept, const EntityLayers& entity_layers,
                   std::vector<Contour>& contours, std::vector<Loop>& loops,
                   std::vector<Issue>& issues) {
  const auto is_circle = [&](std::size_t pos) { return segs.holds<Geo::Circle>(pos); };
  const auto circles = static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), is_circle));
  const std::size_t others = kept.size() - circles;
  // Room at once for the circles (a perforated plate holds tens of thousands) and for as many
  // chains as other segments, up to the count of circles again: never more than twice the
  // contours made.
  const std::size_t room = circles + std::min(others, circles);
  contours.reserve(contours.size() + room);
  loops.reserve(loops.size() + room);
  LayerNames layers(entity_layers);
  for (std::size_t pos : kept)
    if (is_circle(pos)) add_circle(segs, pos, process, layers, contours, loops);
  // The other segments are the members of the graph, in the same list.
  std::erase_if(kept, is_circle);
  const Graph graph(nodes, std::move(kept));
  ProcessBuilder builder(process, segs, graph, layers, contours, loops, issues);
  builder.raise_branching();
  builder.build_components();
}

}  // namespace kavrin_inspect::contours
