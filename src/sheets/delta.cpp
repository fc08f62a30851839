/*
 * Compares the text lines of two sheets, A and B, and lists what changed, moved, vanished or was
 * added. A frame, estimated from texts that occur once on both sheets, tells how B's coordinates
 * relate to A's. The comparison lays a copy of B by that frame and pairs lines in three rounds:
 * same text nearby, different text nearby, same text at any distance. The rounds share the done
 * flags, so a pair taken early is closed to later rounds and their order decides the outcome.
 * Lines still open at the end become removals and additions.
 */
#include "kavrin_sheets/delta.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_sheets/title.hpp"
#include "kavrin_sheets/turns.hpp"

namespace kavrin_sheets::delta {
namespace {

using kavrin_geom::midpoint;
using kavrin_geom::min_skip_nan;
using kavrin_geom::total_order_less;
using text::Line;

// The input must not be empty. An even count gives the upper of the two middle values, so {1, 2,
// 3, 4} gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end(), total_order_less);
  return values[values.size() / 2];
}

// Inverts b = a * scale + offset, the relation that frame() measures. The box must already be
// turned.
Box laid(const Box& b, const Frame& f) {
  return {(b[0] - f.offset_x_mm) / f.scale, (b[1] - f.offset_y_mm) / f.scale,
          (b[2] - f.offset_x_mm) / f.scale, (b[3] - f.offset_y_mm) / f.scale};
}

// Quarter turns are left out on purpose: lay() has applied them before it asks.
bool identity(const Frame& f) { return f.scale == 1 && f.offset_x_mm == 0 && f.offset_y_mm == 0; }

struct Candidate {
  double distance;
  std::uint32_t a, b;
};

// One comparison round: its candidates counted first (stopping past the budget), then
// collected, sorted and taken. `each(i, visit)` calls visit(j, distance) for every candidate
// pair of A's line i. False when the round is over budget.
template <class Each, class Take>
bool round(std::size_t n, std::vector<bool>& done_a, std::vector<bool>& done_b, Each&& each,
           Take&& take) {
  // The first pass stores nothing, so a round over budget costs no memory for its candidates.
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < n && count <= kMostCandidates; ++i)
    if (!done_a[i]) each(i, [&](std::size_t, double) { ++count; });
  if (count > kMostCandidates) return false;
  std::vector<Candidate> candidates;
  // The count is exact because no done flag changes until both passes are over, so `each` visits
  // the same pairs twice.
  candidates.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    if (done_a[i]) continue;
    each(i, [&](std::size_t j, double d) {
      candidates.push_back({d, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
    });
  }
  // Equal distances fall back to the line indices. A pair occurs once per round, so no two
  // candidates tie and the result does not depend on std::sort being unstable.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& p, const Candidate& q) {
    if (total_order_less(p.distance, q.distance)) return true;
    if (total_order_less(q.distance, p.distance)) return false;
    return p.a != q.a ? p.a < q.a : p.b < q.b;
  });
  // Greedy, closest pair first. With A0-B0 at 1, A0-B1 at 2 and A1-B0 at 3, the first is taken and
  // the other two are skipped, which leaves A1 and B1 for a later round.
  for (const Candidate& c : candidates) {
    if (done_a[c.a] || done_b[c.b]) continue;
    done_a[c.a] = done_b[c.b] = true;
    take(c.a, c.b, c.distance);
  }
  return true;
}

std::array<double, 2> centre(const Box& b) { return {midpoint(b[0], b[2]), midpoint(b[1], b[3])}; }

// The lines of B' grouped by cells of a grid over their boxes, each box widened by its size so
// that a line near enough to another's centre shares a cell with it.
struct BoxGrid {
  double cell;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;

  // If two centres lie within the larger size of each other, the larger line's reach contains the
  // other's centre, which also lies in the other's own box, so the two share a cell. The absolute
  // value keeps a negative size from turning the widened box inside out.
  static Box reach(const Line& l) {
    const auto [cx, cy] = centre(l.box);
    const double s = std::fabs(l.size);
    return {std::min(l.box[0], cx - s), std::min(l.box[1], cy - s), std::max(l.box[2], cx + s),
            std::max(l.box[3], cy + s)};
  }
  // The cells a box covers, at most `most` of them along each side; none for an undefined box.
  template <class F>
  void cover(const Box& b, F&& f) const {
    constexpr double kMost = 1 << 20;
    const double x0 = std::floor(b[0] / cell), y0 = std::floor(b[1] / cell);
    const double x1 = std::floor(b[2] / cell), y1 = std::floor(b[3] / cell);
    // Written as a negated conjunction so that a NaN bound, which fails every comparison, ends
    // here before the integer casts below, where it would be undefined. The key cannot clash with
    // a packed one, whose upper half stays below 1 << 22.
    if (!(x0 >= -kMost && x1 <= kMost && y0 >= -kMost && y1 <= kMost && x0 <= x1 && y0 <= y1)) {
      f(UINT64_MAX);  // undefined or far off: one cell of its own
      return;
    }
    // Adding 1 << 21 makes negative cell numbers positive before x and y are packed into the two
    // halves of the key. Cell (-1, 2) becomes 2097151 and 2097154; without the shift, a negative y
    // would overwrite the bits of x.
    for (auto y = static_cast<std::int64_t>(y0); y <= static_cast<std::int64_t>(y1); ++y)
      for (auto x = static_cast<std::int64_t>(x0); x <= static_cast<std::int64_t>(x1); ++x)
        f(static_cast<std::uint64_t>(x + (1 << 21)) << 32 | static_cast<std::uint64_t>(y + (1 << 21)));
  }
};

// The texts are passed apart from the lines because they may be single pieces, while the boxes
// remain those of the whole lines. The class is not set here, so this relies on Delta starting out
// as Changed. A cut needs three characters on both sides, so that a short text which happens to
// begin a longer one does not count.
Delta changed_delta(const Line& a, const Line& b_own, std::string_view ta, std::string_view tb) {
  Delta d;
  d.box_a = a.box;
  d.box_b = b_own.box;
  d.text_a = std::string(ta);
  d.text_b = std::string(tb);
  d.cut = text::characters(ta) >= 3 && text::characters(tb) >= 3 && (ta.starts_with(tb) || tb.starts_with(ta));
  return d;
}

// A title field found in A's text wins over one in B's. An absent text counts as empty, so
// additions and removals pass through here too.
text::Statement statement_of(const Delta& d) {
  const std::string_view a = d.text_a ? std::string_view(*d.text_a) : std::string_view();
  const std::string_view b = d.text_b ? std::string_view(*d.text_b) : std::string_view();
  auto field = title::field_of(a);
  if (!field) field = title::field_of(b);
  if (field) return title::statement_of(*field);
  return text::changed(a, b);
}

}  // namespace

// Width and height are those of B's page before turning. The turn must come first because scale
// and offset were measured on turned lines.
Box Frame::to_a(const Box& box, double width, double height) const {
  return laid(turn_region(box, width, height, quarter_turns), *this);
}

// The text's point is turned as a box of no extent, so it follows exactly the same mapping as the
// line's box. Width and height are those of the page before the turn.
std::vector<Line> turned(const std::vector<Line>& lines, unsigned q, double width, double height) {
  std::vector<Line> out = lines;
  q %= 4;
  for (Line& l : out) {
    const Box point = turn_region({l.x, l.y, l.x, l.y}, width, height, q);
    l.x = point[0];
    l.y = point[1];
    l.box = turn_region(l.box, width, height, q);
    l.angle = kavrin_geom::reduce_degrees(l.angle + 90.0 * q);
  }
  return out;
}

// Takes the least of three distances: between the text points, the (box[2], box[3]) corners and
// the centres. A word that kept its left end, right end or middle thus counts as staying in place
// even if its measured width differs.
double same_words_apart(const Line& a, const Line& b) {
  const auto [ax, ay] = centre(a.box);
  const auto [bx, by] = centre(b.box);
  double d = std::hypot(a.x - b.x, a.y - b.y);
  d = min_skip_nan(d, std::hypot(a.box[2] - b.box[2], a.box[3] - b.box[3]));
  return min_skip_nan(d, std::hypot(ax - bx, ay - by));
}

// Dropping empty pieces keeps doubled or trailing separators from changing the piece count that
// compare() relies on.
std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out = title::pieces(text);
  std::erase_if(out, [](std::string_view piece) { return piece.empty(); });
  return out;
}

// Estimates scale and offset from anchors, lines whose text is unique on both sheets and whose
// angles agree. Medians keep a few anchors that really moved from bending the frame.
Frame frame(const std::vector<Line>& a, const std::vector<Line>& b, double width, double height,
            unsigned quarter_turns) {
  Frame f;
  f.quarter_turns = static_cast<std::uint8_t>(quarter_turns % 4);
  const std::vector<Line> turned_b = turned(b, quarter_turns, width, height);
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> seen_a, seen_b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The value holds the first index and a count. A new text enters with count 0, and the
    // increment below serves new and known texts alike.
    auto [at, fresh] = seen_a.try_emplace(a[i].text, i, 0);
    ++at->second.second;
  }
  for (std::size_t j = 0; j < turned_b.size(); ++j) {
    auto [at, fresh] = seen_b.try_emplace(turned_b[j].text, j, 0);
    ++at->second.second;
  }
  std::vector<std::pair<const Line*, const Line*>> anchors;
  for (const Line& l : a) {
    if (seen_a.at(l.text).second != 1) continue;
    const auto found = seen_b.find(l.text);
    if (found == seen_b.end() || found->second.second != 1) continue;
    const Line& m = turned_b[found->second.first];
    if (text::angle_apart(l.angle, m.angle) < kAngleDegrees) anchors.emplace_back(&l, &m);
  }
  // Recorded before the early return, so a caller can tell a default frame with too few anchors
  // from a measured one.
  f.anchors = anchors.size();
  if (anchors.size() < kLeastAnchors) return f;
  std::vector<double> ratios, xs, ys;
  for (const auto& [p, q] : anchors) ratios.push_back(q->size / p->size);
  const double m = median(ratios);
  // A ratio out of range or within noise of 1 leaves the scale as it was, so rounding in letter
  // sizes does not stretch the sheet.
  if (m >= kLeastScale && m <= kMostScale && std::fabs(m - 1) > kScaleNoise) f.scale = m;
  // Must follow the choice of scale, since the offset is what remains after scaling: y 250 on A
  // and 373 on B at scale 1.5 give 373 - 375 = -2.
  for (const auto& [p, q] : anchors) {
    xs.push_back(q->x - p->x * f.scale);
    ys.push_back(q->y - p->y * f.scale);
  }
  f.offset_x_mm = median(xs);
  f.offset_y_mm = median(ys);
  return f;
}

Page lay(const Page& b, const Frame& f) {
  Page out = b.turned(f.quarter_turns);
  if (identity(f)) return out;
  const auto map = [&](double& x, double& y) {
    x = (x - f.offset_x_mm) / f.scale;
    y = (y - f.offset_y_mm) / f.scale;
  };
  // Sizes are divided but not shifted; the offset applies to positions alone.
  out.width /= f.scale;
  out.height /= f.scale;
  for (Stroke& s : out.strokes) map(s.x1, s.y1), map(s.x2, s.y2);
  for (Text& t : out.texts) {
    map(t.x, t.y);
    t.size /= f.scale;
    t.width /= f.scale;
  }
  for (Image& image : out.images) image.box = laid(image.box, f);
  return out;
}

// Returns nullopt when a round exceeds the budget and an empty list when nothing differs. Width
// and height are B's page before turning.
std::optional<std::vector<Delta>> compare(const std::vector<Line>& a, const std::vector<Line>& b,
                                          double width, double height, const Frame& f) {
  // The laid copy serves matching alone. It keeps the order of b, so an index j fits both, and the
  // deltas report the boxes from b in B's own coordinates.
  std::vector<Line> lb = turned(b, f.quarter_turns, width, height);
  for (Line& l : lb) {
    l.x = (l.x - f.offset_x_mm) / f.scale;
    l.y = (l.y - f.offset_y_mm) / f.scale;
    l.box = laid(l.box, f);
    l.size /= f.scale;
  }
  std::vector<bool> done_a(a.size()), done_b(lb.size());
  std::vector<Delta> out;

  // The keys view the strings in lb, so lb must not be altered from here on.
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> by_text;
  for (std::size_t j = 0; j < lb.size(); ++j) by_text[lb[j].text].push_back(static_cast<std::uint32_t>(j));
  const auto same_text = [&](bool near) {
    return [&, near](std::size_t i, auto&& visit) {
      const auto found = by_text.find(a[i].text);
      if (found == by_text.end()) return;
      for (std::uint32_t j : found->second) {
        if (done_b[j]) continue;
        const double d = same_words_apart(a[i], lb[j]);
        // The allowed distance grows with the larger letter size but never falls below 1 mm, which
        // keeps tiny text matchable.
        if (!near || d <= std::max(kSamePlace * std::max(a[i].size, lb[j].size), 1.0)) visit(j, d);
      }
    };
  };
  // Taking does nothing here: setting the done flags is enough to drop unchanged lines.
  if (!round(a.size(), done_a, done_b, same_text(true), [](std::size_t, std::size_t, double) {}))
    return std::nullopt;

  // Changed text, from the lines near enough on a grid of their boxes.
  BoxGrid grid{10, {}};
  for (std::size_t j = 0; j < lb.size(); ++j)
    if (!done_b[j]) grid.cover(BoxGrid::reach(lb[j]), [&](std::uint64_t k) { grid.cells[k].push_back(static_cast<std::uint32_t>(j)); });
  std::vector<std::uint32_t> near;
  const auto nearby = [&](std::size_t i, auto&& visit) {
    near.clear();
    grid.cover(BoxGrid::reach(a[i]), [&](std::uint64_t k) {
      const auto found = grid.cells.find(k);
      if (found != grid.cells.end()) near.insert(near.end(), found->second.begin(), found->second.end());
    });
    // Two lines may share several cells. Without removing repeats, one pair would be counted
    // against the budget more than once.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    const Line& p = a[i];
    for (std::uint32_t j : near) {
      const Line& q = lb[j];
      // Equal texts are left for the round of moved lines.
      if (done_b[j] || p.text == q.text || !(text::angle_apart(p.angle, q.angle) < kAngleDegrees)) continue;
      const double w = std::min(p.box[2], q.box[2]) - std::max(p.box[0], q.box[0]);
      const double h = std::min(p.box[3], q.box[3]) - std::max(p.box[1], q.box[1]);
      const double smaller = std::min((p.box[2] - p.box[0]) * (p.box[3] - p.box[1]),
                                      (q.box[2] - q.box[0]) * (q.box[3] - q.box[1]));
      const auto [px, py] = centre(p.box);
      const auto [qx, qy] = centre(q.box);
      const double d = std::hypot(px - qx, py - qy);
      // Both w and h must be positive, since two gaps would multiply to a positive area. Measuring
      // against the smaller box lets a short text match a long one that covers it.
      const bool overlaps = smaller > 0 && w > 0 && h > 0 && w * h >= kLeastOverlap * smaller;
      if (overlaps || d <= std::max(p.size, q.size)) visit(j, d);
    }
  };
  const bool changed = round(a.size(), done_a, done_b, nearby, [&](std::size_t i, std::size_t j, double) {
    const auto pa = pieces(a[i].text), pb = pieces(b[j].text);
    // With equal piece counts, pieces are compared by position, so "A; B; C" against "A; X; C"
    // reports B and X alone. If only separators or spacing differ, nothing is reported, yet the
    // lines stay paired.
    if (pa.size() == pb.size() && pa.size() >= 2) {
      for (std::size_t k = 0; k < pa.size(); ++k)
        if (pa[k] != pb[k]) out.push_back(changed_delta(a[i], b[j], pa[k], pb[k]));
    } else {
      out.push_back(changed_delta(a[i], b[j], a[i].text, b[j].text));
    }
  });
  if (!changed) return std::nullopt;

  // Moved text: the same text anywhere; the candidates are counted from the groups.
  std::uint64_t moved = 0;
  std::unordered_map<std::string_view, std::uint64_t> left_a;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!done_a[i]) ++left_a[a[i].text];
  for (const auto& [t, count] : left_a) {
    const auto found = by_text.find(t);
    if (found == by_text.end()) continue;
    std::uint64_t left_b = 0;
    for (std::uint32_t j : found->second) left_b += !done_b[j];
    // Each open line on A can pair with each open one on B: 300 and 200 equal texts add 60,000.
    // This avoids computing any distance when the budget is already exceeded.
    moved += count * left_b;
  }
  if (moved > kMostCandidates) return std::nullopt;
  const bool took = round(a.size(), done_a, done_b, same_text(false), [&](std::size_t i, std::size_t j, double d) {
    Delta m;
    m.box_a = a[i].box;
    m.box_b = b[j].box;
    m.text_a = a[i].text;
    m.text_b = b[j].text;
    m.distance_mm = d;
    m.delta_class = DeltaClass::Moved;
    out.push_back(std::move(m));
  });
  if (!took) return std::nullopt;

  // The lines left: removed from A, then added on B.
  const auto left = [&](const std::vector<Line>& lines, const std::vector<bool>& done, bool on_a) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (done[i]) continue;
      Delta r;
      (on_a ? r.box_a : r.box_b) = lines[i].box;
      (on_a ? r.text_a : r.text_b) = lines[i].text;
      r.delta_class = on_a ? DeltaClass::Removed : DeltaClass::Added;
      out.push_back(std::move(r));
    }
  };
  left(a, done_a, true);
  left(b, done_b, false);
  for (Delta& d : out) d.statement = statement_of(d);

  // Gives the left and upper edge on A. A delta without box_a is an addition, whose B box has to
  // be brought into A's coordinates to sort among the others.
  const auto place = [&](const Delta& d) {
    const Box box = d.box_a ? *d.box_a : f.to_a(*d.box_b, width, height);
    return std::pair{box[0], box[3]};
  };
  const auto text_less = [](const std::optional<std::string>& p, const std::optional<std::string>& q) {
    // A missing text sorts before a present one, and two missing texts are equal.
    if (!p || !q) return !p && q;
    return *p < *q;
  };
  // Goes from the highest y down, then left to right, then by text. Deltas that still tie keep the
  // order in which they were found.
  std::stable_sort(out.begin(), out.end(), [&](const Delta& p, const Delta& q) {
    const auto [px, py] = place(p);
    const auto [qx, qy] = place(q);
    if (total_order_less(qy, py)) return true;
    if (total_order_less(py, qy)) return false;
    if (total_order_less(px, qx)) return true;
    if (total_order_less(qx, px)) return false;
    if (text_less(p.text_a, q.text_a)) return true;
    if (text_less(q.text_a, p.text_a)) return false;
    return text_less(p.text_b, q.text_b);
  });
  return out;
}

}  // namespace kavrin_sheets::delta
