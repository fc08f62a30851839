#include "kavrin_compare/registration.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "contour_matcher.hpp"
#include "kavrin_geom/numeric.hpp"
#include "point_grid.hpp"
#include "prim_points.hpp"
#include "reachable.hpp"
#include "ring_index.hpp"

namespace kavrin_compare {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;

constexpr double infinity = std::numeric_limits<double>::infinity();

struct Segment {
  Point start;
  Point end;
  double length = 0;
};

Segment segment(Point start, Point end) { return {start, end, distance(start, end)}; }

// The smaller of the two pairings of end points, straight and crosswise.
double ends_distance(Point a0, Point a1, Point b0, Point b1) {
  return min_skip_nan(max_skip_nan(distance(a0, b0), distance(a1, b1)),
                      max_skip_nan(distance(a0, b1), distance(a1, b0)));
}

double chain_distance(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return infinity;
  if (a.empty()) return 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double forward = nan;
  double backward = nan;
  for (std::size_t i = 0, n = a.size(); i < n; ++i) {
    forward = max_skip_nan(forward, distance(a[i], b[i]));
    backward = max_skip_nan(backward, distance(a[i], b[n - 1 - i]));
  }
  return min_skip_nan(forward, backward);
}

// A's segments: the anchor's lines, or the lines from the anchor's last landmark to every
// landmark of the other contours; the longest few above the tolerance, longest first.
std::vector<Segment> anchor_segments(PrimLists a, std::size_t anchor, bool by_lines, double tolerance) {
  // The longest so far, longest first and, among equal lengths, the first found first: what a
  // stable sort of all of them would begin with.
  std::vector<Segment> out;
  out.reserve(tolerances::anchor_segments + 1);
  const auto offer = [&](const Segment& s) {
    if (!(s.length > tolerance)) return;
    if (out.size() == tolerances::anchor_segments && !(s.length > out.back().length)) return;
    const auto at = std::find_if(out.begin(), out.end(), [&](const Segment& x) { return s.length > x.length; });
    out.insert(at, s);
    if (out.size() > tolerances::anchor_segments) out.pop_back();
  };
  if (by_lines) {
    for (const Prim& prim : a[anchor])
      if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) offer(segment(line->a, line->b));
  } else if (const auto own = landmarks(a[anchor]); !own.empty()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (i != anchor)
        for (const Point& p : landmarks(a[i])) offer(segment(own.back(), p));
  }
  return out;
}

// A cheap test on the squared length of a segment from start to end that rejects only lengths
// clearly outside [low, high]; the margin covers the rounding of either way of measuring.
struct LengthWindow {
  double low2 = 0;
  double high2 = 0;
  LengthWindow(double low, double high) {
    constexpr double margin = 1e-6;
    low2 = low > 0 ? low * (1 - margin) * low * (1 - margin) : 0;
    high2 = high * (1 + margin) * high * (1 + margin);
  }
  bool outside(Point start, Point end) const {
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double squared = dx * dx + dy * dy;
    return squared < low2 || squared > high2;
  }
};

// B's segments, in order: every line both ways, or the lines from each centre of an arc or
// circle (read from B's lists as they are visited) to each landmark, centres outermost. The
// second kind is found through an index over the landmarks, which yields only those that may
// lie at the wanted length from a centre.
class BSegments {
 public:
  BSegments(PrimLists b, bool by_lines) : b_(b), by_lines_(by_lines) {
    if (by_lines) return;
    bool centres = false;
    for (const auto& list : b) {
      for (const Prim& prim : list) centres = centres || centre_of(prim);
      const auto own = landmarks(list);
      points_.insert(points_.end(), own.begin(), own.end());
    }
    if (centres) ring_.emplace(points_);
  }

  // Calls visit(start, end) for each segment, in order, that the window may hold, until visit
  // returns false; the window passes over no segment that it holds.
  template <class Visit>
  bool visit(const LengthWindow& window, Visit&& visit) {
    if (by_lines_) {
      for (const auto& list : b_)
        for (const Prim& prim : list)
          if (const auto* line = std::get_if<Prim::Line>(&prim.variant))
            if (!visit(line->a, line->b) || !visit(line->b, line->a)) return false;
      return true;
    }
    if (!ring_) return true;
    for (const auto& list : b_)
      for (const Prim& prim : list) {
        const Point* c = centre_of(prim);
        if (!c) continue;
        ring_->ring(*c, window.low2, window.high2, near_);
        for (const std::uint32_t k : near_)
          if (!visit(*c, points_[k])) return false;
      }
    return true;
  }

 private:
  // The centre of an arc or a circle, read where the list holds it.
  static const Point* centre_of(const Prim& prim) {
    if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) return &arc->c;
    if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) return &circle->c;
    return nullptr;
  }

  PrimLists b_;
  bool by_lines_;
  std::vector<Point> points_;
  std::optional<RingIndex> ring_;
  std::vector<std::uint32_t> near_;
};

// The placement that lays segment a (already mirrored when asked) onto segment b.
Rigid laid_onto(const Segment& a, const Segment& b, bool mirror) {
  const Point u = (1 / a.length) * (a.end - a.start);
  const Point v = (1 / b.length) * (b.end - b.start);
  Rigid r{dot(u, v), u.x * v.y - u.y * v.x, 0, 0, mirror};
  r.tx = b.start.x - (r.cos * a.start.x - r.sin * a.start.y);
  r.ty = b.start.y - (r.sin * a.start.x + r.cos * a.start.y);
  return r;
}

bool same_placement(const Rigid& x, const Rigid& y) {
  return std::fabs(x.cos - y.cos) < tolerances::duplicate_turn &&
         std::fabs(x.sin - y.sin) < tolerances::duplicate_turn &&
         std::fabs(x.tx - y.tx) < tolerances::duplicate_shift &&
         std::fabs(x.ty - y.ty) < tolerances::duplicate_shift;
}

// B's lists that a placement may leave no A contour to match: a taken list has each primitive
// paired with one of an A contour within the tolerance, so the first key point of its first
// primitive with one (an end of a line or arc, a circle's centre, a chain's first point) lies
// within the tolerance of an A key point laid by the placement, that is, taken back, of an A key
// point itself. A list whose point, taken back, has no A key point that near stays free, and a
// placement leaving f of them free matches at most |B| − f contours. The lists watched are those
// the best placement so far left free (a few of them).
class FreeLists {
 public:
  FreeLists(PrimLists a, PrimLists b, double reach) : b_(b), a_points_(reach) {
    std::size_t points = 0;
    for (const auto& list : a)
      for (const Prim& prim : list) for_each_key_point(prim, [&](Point) { ++points; });
    a_points_.reserve(points);
    for (const auto& list : a)
      for (const Prim& prim : list) for_each_key_point(prim, [&](Point p) { a_points_.insert(p); });
    a_points_.seal();
  }

  static constexpr std::size_t most_watched = 32;

  // Watches the lists of `also` (any lists bound a placement soundly), then those the pass left
  // free.
  void watch(const ContourMatcher::Pass& pass, std::span<const std::size_t> also) {
    watched_.clear();
    for (const std::size_t j : also)
      if (const auto q = first_point(b_[j]); q && watched_.size() < most_watched) watched_.push_back(*q);
    for (std::size_t j = 0; j < b_.size() && watched_.size() < most_watched; ++j)
      if (!pass.taken(j) && std::find(also.begin(), also.end(), j) == also.end())
        if (const auto q = first_point(b_[j])) watched_.push_back(*q);
  }

  // Whether at least `enough` watched lists are such that no A contour can match them under the
  // placement (it stops counting there).
  bool leaves_free(const Rigid& rigid, std::size_t enough) {
    std::size_t free = 0;
    for (const Point& q : watched_) {
      if (free >= enough) break;
      free += !a_points_.any_near(apply_inverse(rigid, q));
    }
    return free >= enough;
  }

 private:
  // Nothing when that point is not finite (a distance to it may be skipped) or the list has none.
  static std::optional<Point> first_point(const PrimList& list) {
    for (const Prim& prim : list) {
      std::optional<Point> q;
      if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) q = line->a;
      else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) q = arc->a;
      else if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) q = circle->c;
      else if (const auto& points = std::get<Prim::Curve>(prim.variant).points; !points.empty()) q = points.front();
      if (q) return finite(*q) ? q : std::nullopt;
    }
    return std::nullopt;
  }

  PrimLists b_;
  PointCells a_points_;
  std::vector<Point> watched_;
};

}  // namespace

std::vector<Point> landmarks(const PrimList& prims) {
  std::vector<Point> out;
  for (const Prim& prim : prims) {
    if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) {
      out.insert(out.end(), {line->a, line->b});
    } else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
      out.insert(out.end(), {arc->a, arc->b, arc->c});
    } else if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) {
      out.push_back(circle->c);
    } else if (const auto& points = std::get<Prim::Curve>(prim.variant).points; !points.empty()) {
      out.insert(out.end(), {points.front(), points.back()});
    }
  }
  return out;
}

double prim_distance(const Prim& a, const Prim& b) {
  if (a.variant.index() != b.variant.index()) return infinity;
  if (const auto* x = std::get_if<Prim::Line>(&a.variant)) {
    const auto& y = std::get<Prim::Line>(b.variant);
    return ends_distance(x->a, x->b, y.a, y.b);
  }
  if (const auto* x = std::get_if<Prim::Arc>(&a.variant)) {
    const auto& y = std::get<Prim::Arc>(b.variant);
    return max_skip_nan(distance(x->mid, y.mid), ends_distance(x->a, x->b, y.a, y.b));
  }
  if (const auto* x = std::get_if<Prim::Circle>(&a.variant)) {
    const auto& y = std::get<Prim::Circle>(b.variant);
    return max_skip_nan(distance(x->c, y.c), std::fabs(x->r - y.r));
  }
  return chain_distance(std::get<Prim::Curve>(a.variant).points, std::get<Prim::Curve>(b.variant).points);
}

std::vector<ContourMatch> match_contours(PrimLists first, PrimLists second, double tolerance) {
  return ContourMatcher(second, tolerance).match(first);
}

std::optional<std::size_t> anchor_contour(std::span<const Contour> contours) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < contours.size(); ++i) {
    const Contour& c = contours[i];
    if (c.closed && c.process == kavrin_inspect::Process::Cut && c.depth == 0 &&
        (!best || kavrin_geom::total_order_less(contours[*best].area, c.area)))
      best = i;
  }
  if (best) return best;
  for (std::size_t i = 0; i < contours.size(); ++i)
    if (!best || kavrin_geom::total_order_less(contours[*best].length, contours[i].length)) best = i;
  return best;
}

std::vector<Rigid> candidates(std::span<const Contour> a, PrimLists b, bool mirror, double tolerance) {
  return candidates(PrimLists(a), anchor_contour(a), b, mirror, tolerance);
}

std::vector<Rigid> candidates(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, bool mirror,
                              double tolerance) {
  std::vector<Rigid> out{Rigid::identity(mirror)};
  if (!anchor) return out;
  const auto& anchor_prims = a[*anchor];
  const bool by_lines = std::any_of(anchor_prims.begin(), anchor_prims.end(),
                                    [](const Prim& p) { return std::holds_alternative<Prim::Line>(p.variant); });
  const auto mine = anchor_segments(a, *anchor, by_lines, tolerance);
  if (mine.empty()) return out;

  BSegments theirs_all(b, by_lines);
  PointGrid known(tolerances::duplicate_shift);
  known.insert({out[0].tx, out[0].ty}, 0);
  std::vector<std::uint32_t> near;
  bool full = false;
  for (Segment s : mine) {
    if (mirror) s.start.y = -s.start.y, s.end.y = -s.end.y;
    const LengthWindow window(s.length - 2 * tolerance, s.length + 2 * tolerance);
    theirs_all.visit(window, [&](Point start, Point end) {
      if (window.outside(start, end)) return true;
      const Segment theirs = segment(start, end);
      if (std::fabs(s.length - theirs.length) > 2 * tolerance || s.length == 0 || theirs.length == 0)
        return true;
      const Rigid r = laid_onto(s, theirs, mirror);
      near.clear();
      known.near({r.tx, r.ty}, near);
      if (std::any_of(near.begin(), near.end(), [&](std::uint32_t k) { return same_placement(out[k], r); }))
        return true;
      known.insert({r.tx, r.ty}, std::uint32_t(out.size()));
      out.push_back(r);
      full = out.size() >= tolerances::max_candidates;
      return !full;
    });
    if (full) return out;
  }
  std::stable_partition(out.begin() + 1, out.end(), [](const Rigid& r) { return !r.rotates(); });
  return out;
}

// The parts of a registration that depend on neither the mirror flag nor the count asked for.
struct Registrar::State {
  State(PrimLists first, std::optional<std::size_t> anchor_of_first, PrimLists second, double t)
      : a(first), anchor(anchor_of_first), b(second), tolerance(t), pass(second.size()),
        slack(Reachable::slack_for(first, second)), may_match(first.size()) {
    // Contours that can match under no placement are never laid: they count as missed.
    const Reachable reachable(second, t, slack);
    for (std::size_t i = 0; i < first.size(); ++i) {
      reachable_count += may_match[i] = reachable.may_match(first[i]);
    }
  }

  PrimLists a;
  std::optional<std::size_t> anchor;
  PrimLists b;
  double tolerance;
  // Made when first asked: a registration none of whose contours can match needs none.
  const ContourMatcher& matcher() const {
    if (!matcher_) matcher_.emplace(b, tolerance);
    return *matcher_;
  }
  // Whether the placement certainly leaves a contour of A unmatched, told once, before the matcher
  // is made, by a plain search for A's last contour that may match: a placement that must match
  // every contour and misses one then needs no matcher. (The lists it leaves free are then all of
  // B's, which bound later placements as soundly as any.)
  bool misses_before_matcher(const Rigid& rigid) {
    if (matcher_ || searched) return false;
    searched = true;
    const auto last = std::find(may_match.rbegin(), may_match.rend(), char{1});
    if (last == may_match.rend()) return false;
    const PrimList& prims = a[std::size_t(may_match.rend() - last) - 1];
    return !ContourMatcher::may_pair(laid_by(rigid, prims), b, tolerance);
  }
  // The contour as the placement lays it: itself when the placement leaves it as it is, else in
  // `laid`.
  const PrimList& laid_by(const Rigid& rigid, const PrimList& prims) {
    if (unchanged_by(rigid, prims)) return prims;
    laid_prims.clear();
    for (const Prim& prim : prims) laid_prims.push_back(apply(rigid, prim));
    laid.assign(laid_prims);
    return laid;
  }
  bool searched = false;
  // Whether the lists hold the bits of B's, with this tolerance.
  bool over(PrimLists lists, double t) const;
  mutable std::optional<ContourMatcher> matcher_;
  ContourMatcher::Pass pass;
  double slack;
  std::vector<char> may_match;
  std::size_t reachable_count = 0;
  PrimList laid;  // the contour being laid
  std::vector<Prim> laid_prims;
  std::optional<FreeLists> free;  // made when a registration first needs more than the identity
  std::vector<std::size_t> left_free;  // B's lists that the last registration's best left free
  // The matches of the plain identity pass, kept when it matched A's lists as they are, every one,
  // for A given as contours (only those are asked for them).
  bool keeps_identity = false;
  std::optional<std::vector<ContourMatch>> identity;
};

Registrar::Registrar(std::span<const Contour> a, PrimLists b, double tolerance)
    : Registrar(PrimLists(a), anchor_contour(a), b, tolerance) {
  state_->keeps_identity = true;
}

Registrar::Registrar(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, double tolerance)
    : state_(std::make_unique<State>(a, anchor, b, tolerance)) {}

Registrar::~Registrar() = default;

Registration Registrar::best(bool mirror, std::size_t at_least) {
  State& s = *state_;
  const auto a = s.a;
  const auto b = s.b;
  Registration best;
  best.rigid = Rigid::identity(mirror);
  // No placement matches more contours than can match at all, nor more than B holds.
  const std::size_t most = std::min(s.reachable_count, b.size());
  if (at_least > most) return best;
  // The count of matched contours under the placement; nothing as soon as more than `may_miss`
  // contours went unmatched. Each contour is laid onto B only when the matcher comes to it.
  // With `record`, the matches go there; it is dropped when a list had to be laid.
  const auto lay = [&](const Rigid& rigid, std::size_t may_miss,
                       std::optional<std::vector<ContourMatch>>* record = nullptr) -> std::optional<std::size_t> {
    ++best.tried;
    s.pass.restart();
    if (may_miss == 0 && s.misses_before_matcher(rigid)) return std::nullopt;
    std::size_t missed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (s.may_match[i]) {
        const PrimList& laid = s.laid_by(rigid, a[i]);
        if (&laid != &a[i] && record) record->reset();
        if (const auto found = s.matcher().match_next(laid, s.pass)) {
          if (record && *record) (*record)->push_back({i, found->first, found->second});
          continue;
        }
      }
      if (++missed > may_miss) return std::nullopt;
    }
    return a.size() - missed;
  };
  const auto complete = [&](std::size_t k) { return k == a.size() && k == b.size(); };
  // Remembers the lists the best placement leaves free, for the bound of a later registration.
  const auto remember = [&] {
    s.left_free.clear();
    for (std::size_t j = 0; j < b.size() && s.left_free.size() < FreeLists::most_watched; ++j)
      if (!s.pass.taken(j)) s.left_free.push_back(j);
  };

  // The identity always comes first: when it matches everything, no other candidate is needed.
  // A later candidate counts only when it matches more than `bar`: more than the best so far,
  // and at least `at_least`.
  std::optional<std::vector<ContourMatch>> recorded;
  if (!mirror && s.keeps_identity) recorded.emplace();
  const auto identity = lay(best.rigid, a.size() - at_least, mirror ? nullptr : &recorded);
  if (identity) best.matched = *identity, remember();
  if (identity && recorded) s.identity = std::move(recorded);
  std::size_t bar = identity ? *identity : at_least - 1;
  if (identity && (complete(best.matched) || best.matched == most)) return best;
  const auto placements = candidates(a, s.anchor, b, mirror, s.tolerance);
  if (placements.size() < 2) return best;
  // The rounding of laying a point and of taking it back is far below this slack.
  if (!s.free) s.free.emplace(a, b, s.tolerance + s.slack);
  FreeLists& free = *s.free;
  // The lists an earlier registration's best left free bound this one's placements just as well.
  free.watch(s.pass, identity ? std::span<const std::size_t>() : std::span<const std::size_t>(s.left_free));
  for (std::size_t i = 1; i < placements.size(); ++i) {
    // It may miss fewer contours than the bar allows, and is given up at the first miss beyond.
    // One that leaves b.size() - bar of the watched lists free matches at most the bar.
    if (free.leaves_free(placements[i], b.size() - bar)) continue;
    const auto k = lay(placements[i], a.size() - bar - 1);
    if (!k || *k <= bar) continue;
    best.rigid = placements[i], best.matched = bar = *k;
    remember();
    if (complete(*k) || *k == most) break;
    free.watch(s.pass, {});
  }
  return best;
}

bool Registrar::may_match(std::size_t at_least) const {
  return at_least <= std::min(state_->reachable_count, state_->b.size());
}

void Registrar::release_matcher() { state_->matcher_.reset(); }

bool Registrar::State::over(PrimLists lists, double t) const {
  if (!same_bits(t, tolerance) || lists.size() != b.size()) return false;
  if (lists.same_view(b)) return true;
  for (std::size_t j = 0; j < lists.size(); ++j)
    if (!std::equal(lists[j].begin(), lists[j].end(), b[j].begin(), b[j].end(),
                    [](const Prim& x, const Prim& y) { return same_bits(x, y); }))
      return false;
  return true;
}

const ContourMatcher* Registrar::matcher_over(PrimLists lists, double tolerance) const {
  return state_->over(lists, tolerance) ? &state_->matcher() : nullptr;
}

const std::vector<ContourMatch>* Registrar::identity_matches(std::span<const Contour> a, PrimLists lists,
                                                             double tolerance) const {
  const State& s = *state_;
  if (!s.identity || !PrimLists(a).same_view(s.a)) return nullptr;
  return s.over(lists, tolerance) ? &*s.identity : nullptr;
}

Registration register_contours(std::span<const Contour> a, PrimLists b, bool mirror, double tolerance,
                                std::size_t at_least) {
  return Registrar(a, b, tolerance).best(mirror, at_least);
}

Registration register_contours(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, bool mirror,
                                double tolerance, std::size_t at_least) {
  return Registrar(a, anchor, b, tolerance).best(mirror, at_least);
}

}  // namespace kavrin_compare
