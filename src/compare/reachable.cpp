#include "reachable.hpp"

#include <algorithm>
#include <cmath>

#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

// Lists of one kinds that are compared value by value before the test gives up and answers that
// the list may match.
constexpr std::size_t most_compared = 256;

}  // namespace

void Reachable::signature(const PrimList& list, Signature& s) const {
  s.kinds = {};
  s.values.clear();
  std::vector<double>& arcs = arcs_;
  std::vector<double>& segments = segments_;
  std::vector<double>& circles = circles_;
  arcs.clear(), segments.clear(), circles.clear();
  for (const Prim& prim : list) {
    if (const auto* line = std::get_if<Prim::Line>(&prim.variant)) {
      s.values.push_back(distance(line->a, line->b));
    } else if (const auto* arc = std::get_if<Prim::Arc>(&prim.variant)) {
      arcs.push_back(distance(arc->a, arc->b));
    } else if (const auto* circle = std::get_if<Prim::Circle>(&prim.variant)) {
      circles.push_back(circle->r);
    } else {
      // A chain pairs point by point, forwards or backwards: the distances of its consecutive
      // points keep within twice the tolerance, whichever way round.
      const auto& points = std::get<Prim::Curve>(prim.variant).points;
      std::get<3>(s.kinds) += 1;
      std::get<4>(s.kinds) += points.size();
      for (std::size_t k = 1; k < points.size(); ++k) segments.push_back(distance(points[k - 1], points[k]));
    }
  }
  s.lines = static_cast<std::uint32_t>(s.values.size());
  s.chords = static_cast<std::uint32_t>(s.values.size() + arcs.size() + segments.size());
  std::get<0>(s.kinds) = s.lines;
  std::get<1>(s.kinds) = static_cast<std::uint32_t>(arcs.size());
  std::get<2>(s.kinds) = static_cast<std::uint32_t>(circles.size());
  std::sort(s.values.begin(), s.values.end());
  std::sort(arcs.begin(), arcs.end());
  std::sort(segments.begin(), segments.end());
  std::sort(circles.begin(), circles.end());
  s.values.insert(s.values.end(), arcs.begin(), arcs.end());
  s.values.insert(s.values.end(), segments.begin(), segments.end());
  s.values.insert(s.values.end(), circles.begin(), circles.end());
  s.wild = !std::all_of(s.values.begin(), s.values.end(), [](double v) { return std::isfinite(v); });
}

Reachable::Reachable(PrimLists second, double tolerance, double slack)
    : chord_reach_(2 * tolerance + slack), radius_reach_(tolerance + slack),
      merge_(std::min(chord_reach_, radius_reach_) / 16) {
  Signature& s = mine_;
  for (std::size_t j = 0; j < second.size(); ++j) {
    signature(second[j], s);
    Group& group = groups_[s.kinds];
    group.width = s.values.size();
    if (s.wild) group.wild = true;
    if (group.wild || s.values.empty()) continue;
    group.values.insert(group.values.end(), s.values.begin(), s.values.end());
  }
  for (auto& [kinds, group] : groups_) {
    if (group.wild || group.width == 0) continue;
    merge(group);
    for (std::size_t place = 0; place * group.width < group.values.size(); ++place)
      group.by_first.emplace_back(group.values[place * group.width], static_cast<std::uint32_t>(place));
    std::sort(group.by_first.begin(), group.by_first.end());
  }
}

void Reachable::merge(Group& group) const {
  // Each value by its cell of width merge_; lists whose values share every cell lie within
  // merge_ of each other and keep only the first of them, which agree() widens by merge_. A
  // value too large for a cell keeps its list apart.
  const std::size_t width = group.width;
  const std::size_t lists = group.values.size() / width;
  constexpr double most_cells = 0x1p52;
  std::vector<double> cells(group.values.size());
  std::vector<char> apart(lists, 0);
  for (std::size_t i = 0; i < group.values.size(); ++i) {
    const double cell = std::floor(group.values[i] / merge_);
    cells[i] = cell;
    if (!(std::fabs(cell) < most_cells)) apart[i / width] = 1;
  }
  std::vector<std::uint32_t> order(lists);
  for (std::size_t k = 0; k < lists; ++k) order[k] = static_cast<std::uint32_t>(k);
  const auto cells_of = [&](std::uint32_t k) { return cells.begin() + std::ptrdiff_t(k * width); };
  const auto less = [&](std::uint32_t x, std::uint32_t y) {
    if (apart[x] != apart[y]) return apart[x] < apart[y];
    const auto cx = cells_of(x), cy = cells_of(y);
    const auto diff = std::mismatch(cx, cx + std::ptrdiff_t(width), cy);
    return diff.first != cx + std::ptrdiff_t(width) ? *diff.first < *diff.second : x < y;
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<double> kept;
  for (std::size_t n = 0; n < lists; ++n) {
    const std::uint32_t k = order[n];
    if (n > 0 && !apart[k] && !apart[order[n - 1]] &&
        std::equal(cells_of(k), cells_of(k) + std::ptrdiff_t(width), cells_of(order[n - 1])))
      continue;
    kept.insert(kept.end(), group.values.begin() + std::ptrdiff_t(k * width),
                group.values.begin() + std::ptrdiff_t((k + 1) * width));
  }
  group.values = std::move(kept);
}

bool Reachable::agree(const Signature& mine, const double* theirs) const {
  for (std::size_t i = 0; i < mine.values.size(); ++i) {
    const double reach = (i < mine.chords ? chord_reach_ : radius_reach_) + merge_;
    if (!(std::fabs(mine.values[i] - theirs[i]) <= reach)) return false;
  }
  return true;
}

bool Reachable::may_match(const PrimList& list) const {
  const Signature& mine = mine_;
  signature(list, mine_);
  if (mine.wild) return true;
  const auto group = groups_.find(mine.kinds);
  if (group == groups_.end()) return false;
  const Group& g = group->second;
  if (g.wild || mine.values.empty()) return true;
  // The smallest values of two agreeing lists lie within the wider reach of each other.
  const double first = mine.values.front();
  const double reach = chord_reach_ + merge_;
  auto it = std::lower_bound(g.by_first.begin(), g.by_first.end(), std::pair<double, std::uint32_t>{first - reach, 0});
  for (std::size_t compared = 0; it != g.by_first.end() && it->first <= first + reach;
       ++it, ++compared) {
    if (compared == most_compared) return true;
    if (agree(mine, &g.values[it->second * g.width])) return true;
  }
  return false;
}

double Reachable::slack_for(PrimLists first, PrimLists second) {
  double largest = 0;
  const auto widen = [&](Point p) { largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)}); };
  for (const auto& list : first)
    for (const Prim& prim : list) for_each_key_point(prim, widen);
  for (const auto& list : second)
    for (const Prim& prim : list) for_each_key_point(prim, widen);
  // A NaN coordinate is not seen by max; such a primitive is wild anyway.
  return 1e-6 + 1e-9 * 4 * largest;
}

}  // namespace kavrin_compare
