#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "../geometry.hpp"
#include "build.hpp"
#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

// Two nodes, a process and the kind: the key of a line (nodes in ascending order) or an arc
// (start, end), with the segment's position.
struct Keyed {
  Index32 a, b;
  std::uint8_t process;
  bool arc;
  Index32 pos;
  auto operator<=>(const Keyed&) const = default;
  bool same_key(const Keyed& o) const { return a == o.a && b == o.b && process == o.process && arc == o.arc; }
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
// every candidate: lines and arcs sorted by their node pairs, grids of centres and of curve ends
// (cells of twice the tolerance, so that rounding never moves a match beyond the neighbouring
// cell).
class Finder {
 public:
  Finder(const SegList& segs, std::span<const Index32> nodes, double t)
      : segs_(segs), nodes_(nodes), t_(t), earlier_(segs.size(), none), kept_index_(segs.size(), none),
        circles_(t), curves_(t) {
    match_lines_and_arcs();
    // Room for every circle and both ends of every curve, so that the grids never grow.
    std::size_t circles = 0, curve_ends = 0;
    for (std::size_t pos = 0; pos < segs.size(); ++pos) {
      circles += segs.holds<Geo::Circle>(pos);
      curve_ends += 2 * segs.holds<Geo::Curve>(pos);
    }
    circles_.reserve(circles);
    curves_.reserve(curve_ends);
    kept_.reserve(segs.size());
  }

  std::optional<std::size_t> match(std::size_t pos) const {
    const std::uint8_t process = segs_.process(pos);
    if (const auto* circle = segs_.get_if<Geo::Circle>(pos))
      return earliest(circles_, circle->centre, process, [&](std::size_t kept) {
        const auto& other = *segs_.get_if<Geo::Circle>(kept);
        return distance(circle->centre, other.centre) <= t_ && std::fabs(circle->radius - other.radius) <= t_;
      });
    if (const auto* curve = segs_.get_if<Geo::Curve>(pos)) {
      if ((*curve)->points.empty()) {
        for (std::size_t k : empty_curves_)
          if (segs_.process(kept_[k]) == process) return k;
        return std::nullopt;
      }
      return earliest(curves_, (*curve)->points.front(), process, [&](std::size_t kept) {
        return same_samples((*curve)->points, (*segs_.get_if<Geo::Curve>(kept))->points, t_);
      });
    }
    return earlier_kept(pos);  // a line or an arc
  }

  void keep(std::size_t pos) {
    const auto k = static_cast<Index32>(kept_.size());
    kept_.push_back(static_cast<Index32>(pos));
    kept_index_[pos] = k;
    if (const auto* c = segs_.get_if<Geo::Circle>(pos)) circles_.insert(c->centre, k);
    if (const auto* c = segs_.get_if<Geo::Curve>(pos)) {
      if ((*c)->points.empty()) {
        empty_curves_.push_back(k);
        return;
      }
      curves_.insert((*c)->points.front(), k);
      curves_.insert((*c)->points.back(), k);
    }
  }

  // Starts to bring in what matching the segment at pos reads first in a grid.
  void fetch(std::size_t pos) const {
    if (const auto* c = segs_.get_if<Geo::Circle>(pos)) circles_.fetch(c->centre);
  }

  std::vector<Index32> take_kept() { return std::move(kept_); }

 private:
  static constexpr Index32 none = std::numeric_limits<Index32>::max();

  // Sets earlier_ for every line and arc that duplicates an earlier one: a line the first line of
  // its key, an arc the first arc of its key kept before it whose centre and radius are within
  // the tolerance.
  void match_lines_and_arcs() {
    std::vector<Keyed> keyed;
    for (Index32 pos = 0; pos < segs_.size(); ++pos) {
      const Index32 a = nodes_[2 * std::size_t{pos}];
      const Index32 b = nodes_[2 * std::size_t{pos} + 1];
      const std::uint8_t process = segs_.process(pos);
      if (segs_.holds<Geo::Line>(pos))
        keyed.push_back({std::min(a, b), std::max(a, b), process, false, pos});
      if (segs_.holds<Geo::Arc>(pos))
        keyed.push_back({a, b, process, true, pos});
    }
    // Chains of segments drawn one after the other come with their keys in order already.
    if (!std::is_sorted(keyed.begin(), keyed.end())) std::sort(keyed.begin(), keyed.end());
    std::vector<Index32> kept_arcs;
    for (std::size_t from = 0, to = 0; from < keyed.size(); from = to) {
      to = from + 1;
      while (to < keyed.size() && keyed[to].same_key(keyed[from])) ++to;
      if (!keyed[from].arc) {
        for (std::size_t k = from + 1; k < to; ++k) earlier_[keyed[k].pos] = keyed[from].pos;
        continue;
      }
      kept_arcs.clear();
      for (std::size_t k = from; k < to; ++k) {
        const Index32 pos = keyed[k].pos;
        const auto& arc = *segs_.get_if<Geo::Arc>(pos);
        for (Index32 other_pos : kept_arcs) {
          const auto& other = *segs_.get_if<Geo::Arc>(other_pos);
          if (distance(arc.centre, other.centre) <= t_ && std::fabs(arc.radius - other.radius) <= t_) {
            earlier_[pos] = other_pos;
            break;
          }
        }
        if (earlier_[pos] == none) kept_arcs.push_back(pos);
      }
    }
  }

  std::optional<std::size_t> earlier_kept(std::size_t pos) const {
    if (earlier_[pos] == none) return std::nullopt;
    return kept_index_[earlier_[pos]];
  }

  // The earliest kept segment near p, of the same kind and process, that matches (given the
  // segment's position).
  template <class Matches>
  std::optional<std::size_t> earliest(const PointGrid& grid, Point p, std::uint8_t process,
                                      Matches&& matches) const {
    std::optional<std::size_t> best;
    grid.visit_near(p, [&](std::size_t k) {
      if (best && *best <= k) return;
      if (segs_.process(kept_[k]) == process && matches(kept_[k])) best = k;
    });
    return best;
  }

  const SegList& segs_;
  std::span<const Index32> nodes_;
  double t_;
  std::vector<Index32> earlier_;     // of each line and arc, the one it duplicates, or none
  std::vector<Index32> kept_index_;  // of each kept segment, its place in kept_
  std::vector<Index32> kept_;
  PointGrid circles_;
  PointGrid curves_;
  std::vector<std::size_t> empty_curves_;
};

}  // namespace

Distinct set_aside_duplicates(const SegList& segs, std::span<const Index32> nodes,
                              double tolerance) {
  Finder finder(segs, nodes, tolerance);
  std::vector<std::pair<std::size_t, std::size_t>> duplicates;
  constexpr std::size_t ahead = 16;  // segments whose grid cells are fetched before they are needed
  for (std::size_t pos = 0; pos < segs.size(); ++pos) {
    if (pos + ahead < segs.size()) finder.fetch(pos + ahead);
    if (const auto k = finder.match(pos))
      duplicates.emplace_back(*k, pos);
    else
      finder.keep(pos);
  }
  std::sort(duplicates.begin(), duplicates.end());
  return {finder.take_kept(), std::move(duplicates)};
}

}  // namespace kavrin_inspect::contours
