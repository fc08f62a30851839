#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "../geometry.hpp"
#include "../overloaded.hpp"
#include "build.hpp"
#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

// Two nodes and a process: the key of a line (nodes in ascending order) or an arc (start, end).
struct NodeKey {
  std::size_t a, b;
  std::uint8_t process;
  bool operator==(const NodeKey&) const = default;
};
struct NodeKeyHash {
  std::size_t operator()(const NodeKey& k) const {
    std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
    h ^= k.b + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= k.process + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

bool same_samples(const std::vector<Point>& a, const std::vector<Point>& b, double t) {
  if (a.size() != b.size()) return false;
  const std::size_t n = a.size();
  bool forward = true;
  for (std::size_t i = 0; i < n && forward; ++i) forward = distance(a[i], b[i]) <= t;
  if (forward) return true;
  for (std::size_t i = 0; i < n; ++i)
    if (!(distance(a[i], b[n - 1 - i]) <= t)) return false;
  return true;
}

// Finds, for each segment, the earliest kept segment it duplicates, through indexes that see
// every candidate: node pairs for lines and arcs, grids of centres and of curve ends (cells of
// twice the tolerance, so that rounding never moves a match beyond the neighbouring cell).
class Finder {
 public:
  Finder(std::span<const Seg> segs, std::span<const std::size_t> nodes, double t)
      : segs_(segs), nodes_(nodes), t_(t), circles_(t), curves_(t) {
    // Room for every circle and both ends of every curve, so that the grids never grow.
    std::size_t circles = 0, curve_ends = 0;
    for (const Seg& s : segs) {
      circles += std::holds_alternative<Geo::Circle>(s.geo.variant);
      curve_ends += 2 * std::holds_alternative<Geo::Curve>(s.geo.variant);
    }
    circles_.reserve(circles);
    curves_.reserve(curve_ends);
    kept_.reserve(segs.size());
  }

  std::optional<std::size_t> match(std::size_t pos) const {
    const Seg& s = segs_[pos];
    return std::visit(
        Overloaded{
            [&](const Geo::Line&) -> std::optional<std::size_t> {
              const auto it = lines_.find(line_key(pos));
              if (it == lines_.end()) return std::nullopt;
              return it->second;
            },
            [&](const Geo::Arc& arc) -> std::optional<std::size_t> {
              const auto it = arcs_.find(arc_key(pos));
              if (it == arcs_.end()) return std::nullopt;
              for (std::size_t k : it->second) {
                const auto& other = std::get<Geo::Arc>(segs_[kept_[k]].geo.variant);
                if (distance(arc.centre, other.centre) <= t_ && std::fabs(arc.radius - other.radius) <= t_)
                  return k;
              }
              return std::nullopt;
            },
            [&](const Geo::Circle& circle) {
              return earliest(circles_, circle.centre, s.process, [&](const Seg& kept) {
                const auto& other = std::get<Geo::Circle>(kept.geo.variant);
                return distance(circle.centre, other.centre) <= t_ &&
                       std::fabs(circle.radius - other.radius) <= t_;
              });
            },
            [&](const Geo::Curve& curve) -> std::optional<std::size_t> {
              if (curve->points.empty()) {
                for (std::size_t k : empty_curves_)
                  if (segs_[kept_[k]].process == s.process) return k;
                return std::nullopt;
              }
              return earliest(curves_, curve->points.front(), s.process, [&](const Seg& kept) {
                return same_samples(curve->points, std::get<Geo::Curve>(kept.geo.variant)->points, t_);
              });
            },
        },
        s.geo.variant);
  }

  void keep(std::size_t pos) {
    const std::size_t k = kept_.size();
    kept_.push_back(pos);
    std::visit(Overloaded{
                   [&](const Geo::Line&) { lines_.emplace(line_key(pos), k); },
                   [&](const Geo::Arc&) { arcs_[arc_key(pos)].push_back(k); },
                   [&](const Geo::Circle& c) { circles_.insert(c.centre, k); },
                   [&](const Geo::Curve& c) {
                     if (c->points.empty()) {
                       empty_curves_.push_back(k);
                       return;
                     }
                     curves_.insert(c->points.front(), k);
                     curves_.insert(c->points.back(), k);
                   },
               },
               segs_[pos].geo.variant);
  }

  std::vector<std::size_t> take_kept() { return std::move(kept_); }

 private:
  NodeKey line_key(std::size_t pos) const {
    const std::size_t a = nodes_[2 * pos];
    const std::size_t b = nodes_[2 * pos + 1];
    return {std::min(a, b), std::max(a, b), segs_[pos].process};
  }
  NodeKey arc_key(std::size_t pos) const {
    return {nodes_[2 * pos], nodes_[2 * pos + 1], segs_[pos].process};
  }

  // The earliest kept segment near p, of the same kind and process, that matches.
  template <class Matches>
  std::optional<std::size_t> earliest(const PointGrid& grid, Point p, std::uint8_t process,
                                      Matches&& matches) const {
    std::optional<std::size_t> best;
    grid.visit_near(p, [&](std::size_t k) {
      if (best && *best <= k) return;
      const Seg& kept = segs_[kept_[k]];
      if (kept.process == process && matches(kept)) best = k;
    });
    return best;
  }

  std::span<const Seg> segs_;
  std::span<const std::size_t> nodes_;
  double t_;
  std::vector<std::size_t> kept_;
  std::unordered_map<NodeKey, std::size_t, NodeKeyHash> lines_;
  std::unordered_map<NodeKey, std::vector<std::size_t>, NodeKeyHash> arcs_;
  PointGrid circles_;
  PointGrid curves_;
  std::vector<std::size_t> empty_curves_;
};

}  // namespace

Distinct set_aside_duplicates(std::span<const Seg> segs, std::span<const std::size_t> nodes,
                              double tolerance) {
  Finder finder(segs, nodes, tolerance);
  std::vector<std::vector<std::size_t>> duplicates;
  duplicates.reserve(segs.size());
  for (std::size_t pos = 0; pos < segs.size(); ++pos) {
    if (const auto k = finder.match(pos)) {
      duplicates[*k].push_back(pos);
    } else {
      finder.keep(pos);
      duplicates.emplace_back();
    }
  }
  return {finder.take_kept(), std::move(duplicates)};
}

}  // namespace kavrin_inspect::contours
