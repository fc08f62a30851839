#include "kavrin_compare/differences.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kavrin_compare/measures.hpp"
#include "kavrin_geom/numeric.hpp"
#include "box_grid.hpp"
#include "circle_index.hpp"
#include "contour_matcher.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;
using kavrin_geom::total_order_less;

constexpr double infinity = std::numeric_limits<double>::infinity();

bool arcs_only(const PrimList& prims) {
  return !prims.empty() && std::all_of(prims.begin(), prims.end(), [](const Prim& p) {
    return std::holds_alternative<Prim::Arc>(p.variant);
  });
}

bool outer(const Contour& c) { return c.closed && c.process == Process::Cut && c.depth == 0; }

double width(const Box& b) { return b.max.x - b.min.x; }
double height(const Box& b) { return b.max.y - b.min.y; }

// How far two boxes overlap along the axis where they overlap least; negative when apart.
double overlap(const Box& a, const Box& b) {
  return min_skip_nan(min_skip_nan(a.max.x, b.max.x) - max_skip_nan(a.min.x, b.min.x),
                      min_skip_nan(a.max.y, b.max.y) - max_skip_nan(a.min.y, b.min.y));
}

// The box of the sample points of a contour.
Box sample_box(const PrimList& prims, Sampler& sample) {
  Box box = empty_box();
  for (const Prim& prim : prims) {
    for (const Point& p : sample(prim)) {
      box.min = {min_skip_nan(box.min.x, p.x), min_skip_nan(box.min.y, p.y)};
      box.max = {max_skip_nan(box.max.x, p.x), max_skip_nan(box.max.y, p.y)};
    }
  }
  return box;
}

bool finite(const Box& b) { return kavrin_compare::finite(b.min) && kavrin_compare::finite(b.max); }

// A box around every point a contour's primitives measure distances to: its extent, with the
// whole circle of each arc (an arc's radius need not agree with its points).
Box cover_box(const PrimList& prims) {
  Box box = extent(prims);
  for (const Prim& prim : prims)
    if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
      const Box circle = prim_extent(Prim{Prim::Circle{arc->r, arc->c}});
      box = {{min_skip_nan(box.min.x, circle.min.x), min_skip_nan(box.min.y, circle.min.y)},
             {max_skip_nan(box.max.x, circle.max.x), max_skip_nan(box.max.y, circle.max.y)}};
    }
  return box;
}

// How far outside a contour's cover box the samples of another may lie and still be within the
// tolerance of it: the tolerance, twice for safety, and a margin for rounding.
double reach_around(const Box& cover, double tolerance) {
  const double size = std::max({std::fabs(cover.min.x), std::fabs(cover.min.y), std::fabs(cover.max.x),
                                std::fabs(cover.max.y), 1.0});
  return 2 * tolerance + 1e-9 * size;
}

// False only when the samples of one contour cannot all lie within the tolerance of the other.
bool may_lie_within(const Box& samples_of_x, const Box& cover_of_y, double tolerance) {
  if (!finite(samples_of_x) || !finite(cover_of_y)) return true;
  const double reach = reach_around(cover_of_y, tolerance);
  return !(samples_of_x.min.x < cover_of_y.min.x - reach || samples_of_x.min.y < cover_of_y.min.y - reach ||
           samples_of_x.max.x > cover_of_y.max.x + reach || samples_of_x.max.y > cover_of_y.max.y + reach);
}

class Pairing {
 public:
  Pairing(std::span<const Contour> a, std::span<const Contour> b, PrimLists b_moved,
          std::optional<double> scale, double tolerance, double notice, const ContourMatcher* matcher,
          const std::vector<ContourMatch>* known, bool first_only)
      : a_(a), b_(b), moved_(b_moved), scale_(scale), t_(tolerance), n_(notice), matcher_(matcher), known_(known),
        first_only_(first_only), free_a_(a.size(), 1), free_b_(b.size(), 1) {
    // Room for a difference per contour of the larger side: a difference names a pair or one
    // contour, and most drawings stay within that, so the list then never moves.
    if (!first_only_) out_.differences.reserve(std::max(a.size(), b.size()));
  }

  Paired run() {
    pair_all();
    for (std::size_t j = 0; j < b_.size() && !done(); ++j)
      if (free_b_[j]) emit({}, j, kind::Local{}, false);
    const auto before = [](const Difference& x, const Difference& y) {
      if (x.kind.index() != y.kind.index()) return x.kind.index() < y.kind.index();
      if (x.a != y.a) return x.a < y.a;  // absent before present
      return x.b < y.b;
    };
    // Often made in this order already: then neither the sort's moves nor its buffer, as large as
    // the list, are needed.
    if (!std::is_sorted(out_.differences.begin(), out_.differences.end(), before))
      std::stable_sort(out_.differences.begin(), out_.differences.end(), before);
    return std::move(out_);
  }

  // Whether some difference will be listed, asked by the first-only mode.
  bool any() {
    // Each contour ends paired or in a difference, pairs being one to one.
    if (a_.size() != b_.size()) return true;
    pair_all();
    return done() || any_free();
  }

 private:
  // In the first-only mode, the passes stop once a difference is listed or certain.
  bool done() const { return first_only_ && (certain_ || !out_.differences.empty()); }

  void pair_all() {
    match_primitives();
    match_shapes();
    // Every contour left ends in a difference. Circles pair only with circles, and a pair of lone
    // circles without a difference lies within the tolerance in centre and radius: their
    // primitives would have matched, unless one of them was taken then and is taken still.
    if (first_only_) certain_ = certain_ || any_free();
    for (std::size_t k = 0; k < pairs_.size() && !done(); ++k) layer_and_process(pairs_[k].first, pairs_[k].second);
    for (int pass = scale_ ? 0 : 1; pass <= 3 && !done(); ++pass) circle_pass(pass);
    if (!done()) circles_against_arcs();
    if (!done()) lone_circles_left();
    if (!done()) outline();
    if (!done()) by_overlap();
  }
  bool any_free() const {
    const auto left = [](const std::vector<char>& free) { return std::find(free.begin(), free.end(), 1) != free.end(); };
    return left(free_a_) || left(free_b_);
  }

  const Prim::Circle* circle_a(std::size_t i) const { return a_[i].prims.lone_circle(); }
  const Prim::Circle* circle_b(std::size_t j) const { return moved_[j].lone_circle(); }
  void pair(std::size_t i, std::size_t j) { free_a_[i] = 0, free_b_[j] = 0; }
  void emit(std::optional<std::size_t> i, std::optional<std::size_t> j, DifferenceKind kind, bool minor) {
    const auto number = [](std::optional<std::size_t> k) {
      return k ? ContourNumber(static_cast<std::uint32_t>(*k)) : std::nullopt;
    };
    out_.differences.push_back({number(i), number(j), kind, minor});
  }
  double distance_of(std::size_t i, std::size_t j) { return symmetric_distance(a_[i].prims, moved_[j], sampler_); }
  void matched(std::size_t i, std::size_t j, double distance) {
    pair(i, j);
    pairs_.push_back({i, j});
    out_.residual = max_skip_nan(out_.residual, distance);
  }

  void match_primitives() {
    if (known_) {
      for (const ContourMatch& m : *known_) matched(m.first, m.second, m.distance);
      return;
    }
    const PrimLists mine(a_);
    const auto found = matcher_ ? matcher_->match(mine) : match_contours(mine, moved_, t_);
    for (const ContourMatch& m : found) matched(m.first, m.second, m.distance);
  }

  // Each free contour of A with the first free one of B (by index) whose samples lie within the
  // tolerance of it and its of them. B's candidates have the left edge of their samples within A's
  // widened box; those with boxes that hold something are found through a grid over the sample
  // boxes, the rest (and every one when the grid cannot answer) by the left edge alone.
  void match_shapes() {
    std::vector<Box> samples_b(b_.size(), empty_box());
    std::vector<std::size_t> always, hollow;
    for (std::size_t j = 0; j < b_.size(); ++j) {
      if (!free_b_[j]) continue;
      samples_b[j] = sample_box(moved_[j], sampler_);
      if (!finite(samples_b[j]))
        always.push_back(j);
      else if (!(samples_b[j].min.x <= samples_b[j].max.x && samples_b[j].min.y <= samples_b[j].max.y))
        hollow.push_back(j);
    }
    // The grid holds the finite boxes that hold something; those with an infinite side it visits
    // for every query are in `always` as well.
    const BoxGrid grid(samples_b, kBoxGridSide);
    // The finite sample boxes by their left edge, made when the grid first cannot answer.
    std::vector<std::pair<double, std::size_t>> by_left;
    bool left_edges = false;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < a_.size(); ++i) {
      if (!free_a_[i]) continue;
      // A's boxes serve this contour only; its sample box is made when a candidate needs it.
      const Box cover_a = cover_box(a_[i].prims);
      std::optional<Box> samples_a;
      found = always;
      double low = -infinity, high = infinity;
      const auto by_grid = [&] {
        if (!finite(cover_a)) return false;
        const double reach = reach_around(cover_a, t_);
        low = cover_a.min.x - reach, high = cover_a.max.x + reach;
        const Box widened{{low, cover_a.min.y - reach}, {high, cover_a.max.y + reach}};
        return grid.each_meeting(widened, [&](std::size_t j) { found.push_back(j); });
      };
      if (by_grid()) {
        found.insert(found.end(), hollow.begin(), hollow.end());
        std::erase_if(found, [&](std::size_t j) {
          return finite(samples_b[j]) && !(samples_b[j].min.x >= low && samples_b[j].min.x <= high);
        });
      } else {
        if (!left_edges) {
          for (std::size_t j = 0; j < b_.size(); ++j)
            if (free_b_[j] && finite(samples_b[j])) by_left.push_back({samples_b[j].min.x, j});
          std::sort(by_left.begin(), by_left.end());
          left_edges = true;
        }
        const auto from = std::lower_bound(by_left.begin(), by_left.end(), std::pair(low, std::size_t{0}));
        const auto to = std::upper_bound(from, by_left.end(), std::pair(high, std::numeric_limits<std::size_t>::max()));
        for (auto it = from; it != to; ++it) found.push_back(it->second);
      }
      std::sort(found.begin(), found.end());
      found.erase(std::unique(found.begin(), found.end()), found.end());
      for (const std::size_t j : found) {
        if (!free_b_[j] || a_[i].closed != b_[j].closed) continue;
        if (!may_lie_within(samples_b[j], cover_a, t_)) continue;
        if (!samples_a) samples_a = sample_box(a_[i].prims, sampler_);
        if (!may_lie_within(*samples_a, cover_box(moved_[j]), t_)) continue;
        const double d = distance_of(i, j);
        if (!(d <= t_)) continue;
        matched(i, j, d);
        out_.exact = false;
        break;
      }
      if (first_only_ && free_a_[i]) return void(certain_ = true);
    }
  }

  void layer_and_process(std::size_t i, std::size_t j) {
    const Contour& x = a_[i];
    const Contour& y = b_[j];
    if (x.process != y.process || x.layer != y.layer)
      emit(i, j, kind::ProcessLayer{extent(x.prims), x.process, y.process}, false);
  }

  // The centre distance that ranks B's circle j for A's circle i in a pass, when the pair meets
  // the pass's condition.
  std::optional<double> rank(int pass, std::size_t i, std::size_t j) const {
    const Prim::Circle& x = *circle_a(i);
    const Prim::Circle& y = *circle_b(j);
    if (pass == 0) {
      const double s = *scale_;
      if (!(std::fabs(s * x.r - y.r) <= t_)) return std::nullopt;
      const double d = distance(s * x.c, y.c);
      if (!(d <= max_skip_nan(s, 1) * t_)) return std::nullopt;
      return d;
    }
    if (pass == 2 && !(std::fabs(x.r - y.r) <= t_)) return std::nullopt;
    const double d = distance(x.c, y.c);
    if (pass == 1 && !(d <= t_)) return std::nullopt;
    if (pass == 3 && !(d < min_skip_nan(x.r, y.r))) return std::nullopt;
    return d;
  }

  // How far apart the centres of a pair may lie in a pass; in the last pass the radius of the
  // circle looked from bounds it.
  double reach(int pass, double radius) const {
    if (pass == 0) return max_skip_nan(*scale_, 1) * t_;
    if (pass == 1) return t_;
    if (pass == 3 && !std::isnan(radius)) return radius;
    return infinity;
  }
  Point centre_a(int pass, std::size_t i) const {
    return pass == 0 ? *scale_ * circle_a(i)->c : circle_a(i)->c;
  }

  // The free lone circles of one side by their centres (as the pass places A's).
  template <class Circle, class Centre>
  static ByCell free_circles(const std::vector<char>& free, Circle&& circle, Centre&& centre) {
    std::vector<std::pair<Point, std::size_t>> list;
    std::size_t count = 0;
    for (std::size_t i = 0; i < free.size(); ++i) count += free[i] && circle(i);
    list.reserve(count);
    for (std::size_t i = 0; i < free.size(); ++i)
      if (free[i] && circle(i)) list.push_back({centre(i), i});
    return ByCell(list);
  }

  void circle_pass(int pass) {
    const auto of_a = [&](std::size_t i) { return circle_a(i); };
    const auto of_b = [&](std::size_t j) { return circle_b(j); };
    const ByCell index_a = free_circles(free_a_, of_a, [&](std::size_t i) { return centre_a(pass, i); });
    const ByCell index_b = free_circles(free_b_, of_b, [&](std::size_t j) { return circle_b(j)->c; });
    // The radius pass looks further only for a circle that some radius of B's fits.
    std::vector<double> radii;
    for (std::size_t j = 0; j < b_.size(); ++j)
      if (free_b_[j] && circle_b(j) && std::isfinite(circle_b(j)->r)) radii.push_back(circle_b(j)->r);
    std::sort(radii.begin(), radii.end());
    const auto no_radius_fits = [&](double r) {
      const double margin = t_ * (1 + 1e-12) + 1e-12 * std::fabs(r);
      return std::lower_bound(radii.begin(), radii.end(), r - margin) ==
             std::upper_bound(radii.begin(), radii.end(), r + margin);
    };
    // Only the circle at hand leaves A's free ones in this loop: those free at its start, in order.
    for (std::size_t i = 0; i < a_.size() && !done(); ++i) {
      if (!free_a_[i] || !circle_a(i)) continue;
      if (pass == 2 && std::isfinite(circle_a(i)->r) && no_radius_fits(circle_a(i)->r)) continue;
      std::optional<std::size_t> best;
      double nearest = 0;
      double reach = this->reach(pass, circle_a(i)->r);
      index_b.visit(centre_a(pass, i), reach, [&](std::size_t j) {
        if (!free_b_[j]) return;
        const auto d = rank(pass, i, j);
        if (!d) return;
        if (!best || total_order_less(*d, nearest) || (!total_order_less(nearest, *d) && j < *best)) {
          best = j, nearest = *d;
          if (nearest < reach) reach = nearest;
        }
      });
      if (!best || contested(pass, i, *best, nearest, index_a)) continue;
      const Prim::Circle& x = *circle_a(i);
      const Prim::Circle& y = *circle_b(*best);
      pair(i, *best);
      const double grown = std::fabs(x.r - y.r);
      if (grown > t_) emit(i, *best, kind::CircleDiameter{x.c, 2 * x.r, 2 * y.r}, n_ >= 2 * grown);
      const double moved = distance(x.c, y.c);
      if (moved > t_) emit(i, *best, kind::CircleCentre{x.c, y.c, x.r}, moved <= n_);
      layer_and_process(i, *best);
    }
  }

  // Another free circle of A meets the pass's condition with B's circle j at most as far off.
  bool contested(int pass, std::size_t i, std::size_t j, double nearest, const ByCell& index_a) const {
    double reach = this->reach(pass, circle_b(j)->r);
    if (nearest < reach) reach = nearest;
    bool found = false;
    index_a.visit(circle_b(j)->c, reach, [&](std::size_t k) {
      if (found || k == i || !free_a_[k]) return;
      const auto d = rank(pass, k, j);
      found = d && !total_order_less(nearest, *d);
    });
    return found;
  }

  // The arcs lie on the circle (centre and radius within the tolerance).
  bool circle_of_arcs(const Prim::Circle& circle, const PrimList& arcs) const {
    return std::all_of(arcs.begin(), arcs.end(), [&](const Prim& p) {
      const auto& arc = std::get<Prim::Arc>(p.variant);
      return distance(arc.c, circle.c) <= t_ && std::fabs(arc.r - circle.r) <= t_;
    });
  }

  void circles_against_arcs() {
    std::vector<std::size_t> circles_b, arcs_b;
    for (std::size_t j = 0; j < b_.size(); ++j) {
      if (free_b_[j] && circle_b(j)) circles_b.push_back(j);
      if (free_b_[j] && arcs_only(moved_[j])) arcs_b.push_back(j);
    }
    for (std::size_t i = 0; i < a_.size() && !done(); ++i) {
      if (!free_a_[i] || !(circle_a(i) || arcs_only(a_[i].prims))) continue;
      for (const std::size_t j : circle_a(i) ? arcs_b : circles_b) {
        if (!free_b_[j]) continue;
        if (!(circle_a(i) ? circle_of_arcs(*circle_a(i), moved_[j]) : circle_of_arcs(*circle_b(j), a_[i].prims)))
          continue;
        pair(i, j);
        emit(i, j, kind::Local{distance_of(i, j)}, false);
        layer_and_process(i, j);
        break;
      }
    }
  }

  void lone_circles_left() {
    for (std::size_t i = 0; i < a_.size() && !done(); ++i)
      if (free_a_[i] && circle_a(i)) {
        free_a_[i] = 0;
        emit(i, {}, kind::CircleRemoved{circle_a(i)->c, circle_a(i)->r}, false);
      }
    for (std::size_t j = 0; j < b_.size() && !done(); ++j)
      if (free_b_[j] && circle_b(j)) {
        free_b_[j] = 0;
        emit({}, j, kind::CircleAdded{circle_b(j)->c, circle_b(j)->r}, false);
      }
  }

  void outline() {
    std::vector<std::size_t> mine, theirs;
    for (std::size_t i = 0; i < a_.size(); ++i)
      if (free_a_[i] && outer(a_[i])) mine.push_back(i);
    for (std::size_t j = 0; j < b_.size(); ++j)
      if (free_b_[j] && outer(b_[j])) theirs.push_back(j);
    if (mine.size() != 1 || theirs.size() != 1) return;
    const std::size_t i = mine[0], j = theirs[0];
    const Box x = extent(a_[i].prims);
    const Box y = extent(moved_[j]);
    bool extent_changed = false;
    const auto extent_of = [&](double sa, double sb, Axis axis) {
      const double change = std::fabs(sa - sb);
      if (!(change > t_)) return;
      emit(i, j, kind::OutlineExtent{sa, sb, axis}, change <= n_);
      extent_changed = true;
    };
    extent_of(width(x), width(y), Axis::X);
    extent_of(height(x), height(y), Axis::Y);
    if (!extent_changed || a_[i].prims.size() != moved_[j].size()) {
      const double d = distance_of(i, j);
      emit(i, j, kind::Local{d}, d <= n_);
    }
    pair(i, j);
  }

  // Each free contour of A, in turn, with the free one of B whose box overlaps its own most (the
  // last of equals). Two finite boxes overlap only where they meet, so B's finite boxes are found
  // through a grid; boxes that are not finite are weighed for every contour.
  void by_overlap() {
    if (std::find(free_a_.begin(), free_a_.end(), 1) == free_a_.end()) return;
    // The boxes of B's free contours (of those taken, none is read).
    std::vector<Box> box_b(b_.size(), empty_box());
    std::vector<std::size_t> odd_b;
    for (std::size_t j = 0; j < b_.size(); ++j) {
      if (!free_b_[j]) continue;
      box_b[j] = extent(moved_[j]);
      if (!finite(box_b[j])) odd_b.push_back(j);
    }
    const Box nothing = empty_box();
    const BoxGrid grid(
        b_.size(), [&](std::size_t j) -> const Box& { return finite(box_b[j]) ? box_b[j] : nothing; }, kBoxGridSide);
    for (std::size_t i = 0; i < a_.size() && !done(); ++i) {
      if (!free_a_[i]) continue;
      const Box box_a = extent(a_[i].prims);
      std::optional<std::size_t> best;
      double most = 0;
      const auto weigh = [&](std::size_t j) {
        if (!free_b_[j]) return;
        const double o = overlap(box_a, box_b[j]);
        if (o >= 0 && (!best || o > most || (o == most && j > *best))) best = j, most = o;
      };
      if (finite(box_a) && grid.each_meeting(box_a, weigh)) {
        for (const std::size_t j : odd_b) weigh(j);
      } else {
        for (std::size_t j = 0; j < b_.size(); ++j) weigh(j);
      }
      free_a_[i] = 0;
      if (!best) {
        emit(i, {}, kind::Local{}, false);
        continue;
      }
      free_b_[*best] = 0;
      const double d = distance_of(i, *best);
      emit(i, *best, kind::Local{d}, d <= n_);
      layer_and_process(i, *best);
    }
  }

  std::span<const Contour> a_;
  std::span<const Contour> b_;
  PrimLists moved_;
  std::optional<double> scale_;
  double t_;
  double n_;
  const ContourMatcher* matcher_;  // over moved_ with t_, when one is lent
  const std::vector<ContourMatch>* known_;  // what a matcher over moved_ gives for A's lists, when known
  bool first_only_;       // only whether any difference is listed is asked
  bool certain_ = false;  // a difference will be listed, whatever the passes left find
  std::vector<char> free_a_, free_b_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;  // primitive, then shape matches, in order
  Sampler sampler_;  // for every sample taken while pairing
  Paired out_;
};

// What a registrar over b_moved lends the primitive matching: the matches it found already, else
// its matcher.
std::pair<const ContourMatcher*, const std::vector<ContourMatch>*> lent(std::span<const Contour> a, PrimLists b_moved,
                                                                        double tolerance, const Registrar* registrar) {
  if (!registrar) return {nullptr, nullptr};
  if (const auto* known = registrar->identity_matches(a, b_moved, tolerance)) return {nullptr, known};
  return {registrar->matcher_over(b_moved, tolerance), nullptr};
}

}  // namespace

Paired differences(std::span<const Contour> a, std::span<const Contour> b, PrimLists b_moved,
                   std::optional<double> scale, double tolerance, double notice,
                   const Registrar* over_b_moved) {
  const auto [matcher, known] = lent(a, b_moved, tolerance, over_b_moved);
  return Pairing(a, b, b_moved, scale, tolerance, notice, matcher, known, false).run();
}

bool any_differences(std::span<const Contour> a, std::span<const Contour> b, PrimLists b_moved,
                     std::optional<double> scale, double tolerance, double notice,
                     const Registrar* over_b_moved) {
  const auto [matcher, known] = lent(a, b_moved, tolerance, over_b_moved);
  return Pairing(a, b, b_moved, scale, tolerance, notice, matcher, known, true).any();
}

}  // namespace kavrin_compare
