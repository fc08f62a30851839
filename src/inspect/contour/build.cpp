#include "build.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "../geometry.hpp"
#include "../segment/extent.hpp"

namespace kavrin_inspect::contours {
namespace {

void raise_duplicates(const SegList& segs, const Distinct& distinct, std::vector<Issue>& issues) {
  const auto& duplicates = distinct.duplicates;
  for (std::size_t from = 0, to = 0; from < duplicates.size(); from = to) {
    const std::size_t k = duplicates[from].first;
    while (to < duplicates.size() && duplicates[to].first == k) ++to;
    const Seg kept = segs[distinct.kept[k]];
    std::vector<std::uint32_t> entities{kept.entity};
    for (std::size_t d = from; d < to; ++d) entities.push_back(segs.entity(duplicates[d].second));
    std::sort(entities.begin(), entities.end());
    const auto count = static_cast<std::uint32_t>(
        std::min<std::size_t>(to - from, std::numeric_limits<std::uint32_t>::max()));
    Bounds bounds;
    add_extent(bounds, kept);
    issues.push_back({{IssueKind::DuplicateEdge{count}}, std::move(entities), bounds.box()});
  }
}

// Sorts distinct keys; keys that come in a few ascending runs (circles in entity order, then the
// chains) are merged run by run instead.
template <class Key>
void sort_runs(std::vector<Key>& keys) {
  constexpr std::size_t most_runs = 16;
  std::vector<std::size_t> ends;
  for (std::size_t k = 1; k <= keys.size(); ++k)
    if (k == keys.size() || keys[k] < keys[k - 1]) {
      ends.push_back(k);
      if (ends.size() > most_runs) {
        std::sort(keys.begin(), keys.end());
        return;
      }
    }
  for (std::size_t r = 1; r < ends.size(); ++r)
    std::inplace_merge(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(ends[r - 1]),
                       keys.begin() + static_cast<std::ptrdiff_t>(ends[r]));
}

// The contours of every process with their depths, in the order they were made; what made them
// is let go on return.
std::vector<Contour> unordered_contours(const SegList& segs, double tolerance,
                                        const EntityLayers& layers, std::vector<Issue>& issues) {
  // Each step's scratch is let go as soon as no later step reads it.
  std::vector<Index32> nodes = join_ends(segs, tolerance);
  Distinct distinct = set_aside_duplicates(segs, nodes, tolerance);
  raise_duplicates(segs, distinct, issues);

  // The kept etch segments leave the list, which is then the cut ones'.
  std::vector<Index32> cut = std::move(distinct.kept);
  distinct = {};
  std::vector<Index32> etch;
  const auto etched = static_cast<std::uint8_t>(Process::Etch);
  for (Index32 pos : cut)
    if (segs.process(pos) == etched) etch.push_back(pos);
  std::erase_if(cut, [&](Index32 pos) { return segs.process(pos) != static_cast<std::uint8_t>(Process::Cut); });

  std::vector<Contour> contours;
  std::vector<Loop> loops;
  build_process(Process::Cut, segs, nodes, std::move(cut), layers, contours, loops, issues);
  const std::size_t cut_loops = loops.size();
  build_process(Process::Etch, segs, nodes, std::move(etch), layers, contours, loops, issues);

  const std::size_t max_intervals = outline_intervals(segs, loops);
  raise_crossings(segs, nodes, loops, max_intervals, issues);
  nodes = {};
  const std::vector<std::uint32_t> depths =
      nesting_depths(segs, std::span(loops).first(cut_loops), contours, max_intervals);
  for (std::size_t k = 0; k < cut_loops; ++k) contours[loops[k].contour].depth = depths[k];
  return contours;
}

}  // namespace

std::vector<Contour> build(SegList segs, double tolerance, const EntityLayers& layers,
                           std::vector<Issue>& issues) {
  std::vector<Contour> contours = unordered_contours(segs, tolerance, layers, issues);
  segs = {};
  // Ordered by process, depth and first entity, stably; the keys are sorted, then the contours
  // moved in place along the cycles of the order. Contours that come in order stay as they are.
  const auto key_of = [](const Contour& c) { return std::tuple(c.process, c.depth, c.entities.front()); };
  const auto out_of_order = [&](const Contour& a, const Contour& b) { return key_of(b) < key_of(a); };
  if (std::adjacent_find(contours.begin(), contours.end(), out_of_order) == contours.end()) return contours;
  std::vector<std::tuple<Process, std::uint32_t, std::uint64_t, std::size_t>> keys;
  keys.reserve(contours.size());
  for (std::size_t k = 0; k < contours.size(); ++k)
    keys.emplace_back(contours[k].process, contours[k].depth, contours[k].entities.front(), k);
  sort_runs(keys);
  // from[p]: the contour that goes to place p; a place filled is marked as its own.
  std::vector<std::size_t> from;
  from.reserve(keys.size());
  for (const auto& key : keys) from.push_back(std::get<3>(key));
  keys = {};
  for (std::size_t p = 0; p < from.size(); ++p) {
    if (from[p] == p) continue;
    Contour first = std::move(contours[p]);
    for (std::size_t q = p;;) {
      const std::size_t source = std::exchange(from[q], q);
      if (source == p) {
        contours[q] = std::move(first);
        break;
      }
      contours[q] = std::move(contours[source]);
      q = source;
    }
  }
  return contours;
}

}  // namespace kavrin_inspect::contours
