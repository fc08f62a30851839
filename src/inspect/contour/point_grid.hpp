#pragma once
// Points in square cells eight reaches wide, found again through the cells that a query point's
// reach may touch: in general its own cell only, since few points lie within a reach of a side.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "kavrin_geom/cells.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_inspect::contours {

class PointGrid {
 public:
  explicit PointGrid(double reach) : cell_(reaches_per_cell * reach) {}

  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (room(n) > tags_.size()) rehash(room(n));
  }

  void insert(kavrin_geom::Point p, std::size_t id) {
    if (room(used_ + 1) > tags_.size()) rehash(room(used_ + 1));
    if (entries_.size() >= none || id >= none) kavrin_model::fatal("PointGrid: more points than an entry numbers");
    const Cell c = cell_of(p);
    const std::uint64_t h = hash(c);
    const std::size_t s = locate(c, h);
    // A new cell's head is written without being read.
    std::uint32_t next = none;
    if (tags_[s] == free) {
      tags_[s] = tag_of(h);
      ++used_;
    } else {
      next = heads_[s];
    }
    entries_.push_back({p, static_cast<std::uint32_t>(id), next});
    heads_[s] = static_cast<std::uint32_t>(entries_.size() - 1);
  }

  // Starts to bring in the memory that a query or an insertion at p reads first: the tag and
  // head of p's own cell. Inlined always: a call of it on its own would read as one without effect and
  // be left out.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__wasm__)
  [[gnu::always_inline]] void fetch(kavrin_geom::Point p) const {
    if (tags_.empty()) return;
    const std::size_t s = static_cast<std::size_t>(hash(cell_of(p))) & (tags_.size() - 1);
    __builtin_prefetch(&tags_[s]);
    __builtin_prefetch(&heads_[s], 1);
  }
#else
  void fetch(kavrin_geom::Point) const {}
#endif

  // Calls f(id) for every point in the cells around p that hold the points within reach of it
  // (and maybe a few more), each cell's newest first.
  template <class F>
  void visit_near(kavrin_geom::Point p, F&& f) const {
    if (tags_.empty()) return;
    const Cell c = cell_of(p);
    const auto xs = reach_offsets(in_cells(p.x));
    const auto ys = reach_offsets(in_cells(p.y));
    for (int dx = xs.first; dx <= xs.last; ++dx) {
      for (int dy = ys.first; dy <= ys.last; ++dy) {
        const Cell near{step(c.x, dx), step(c.y, dy)};
        const std::size_t s = locate(near, hash(near));
        if (tags_[s] == free) continue;
        for (std::uint32_t e = heads_[s]; e != none; e = entries_[e].next) f(std::size_t{entries_[e].id});
      }
    }
  }

 private:
  struct Cell {
    std::int64_t x, y;
    bool operator==(const Cell&) const = default;
  };
  struct Entry {
    kavrin_geom::Point p;
    std::uint32_t id;
    std::uint32_t next;
  };
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint8_t free = 0;
  // Slots for n cells: at most three in four taken, since a search runs along the small tags.
  static std::size_t room(std::size_t n) { return n + n / 3 + 1; }
  static constexpr double reaches_per_cell = 8;

  // The cells along one axis that may hold a point within reach of a query, as offsets from the
  // query's own cell, where q is the query's coordinate in cells: the neighbour on a side only
  // when the query lies within a reach of it (with a band far above the rounding of q while
  // |q| < 2^30), all three around when q is too far out to tell.
  static kavrin_geom::CellOffsets reach_offsets(double q) {
    constexpr double band = 1e-6;
    constexpr double reach = 1 / reaches_per_cell;
    if (!(std::fabs(q) < 0x1p30)) return {};
    const double f = q - std::floor(q);
    return {f < reach + band ? -1 : 0, f > 1 - reach - band ? 1 : 0};
  }

  // The cell's hash: its low bits pick the first slot of the search, its top seven tag the cell.
  static std::uint64_t hash(const Cell& c) { return kavrin_geom::cell_hash(c.x, c.y); }
  static std::uint8_t tag_of(std::uint64_t hash) { return static_cast<std::uint8_t>(0x80 | (hash >> 57)); }
  // The slot of the cell, or the free slot where it would go; the table is never full. The small
  // tag table answers for most slots of the search, so that a slot's cell, that of its newest
  // point, is worked out only where its tag matches.
  std::size_t locate(const Cell& c, std::uint64_t h) const {
    const std::uint8_t t = tag_of(h);
    const std::size_t mask = tags_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask)
      if (tags_[i] == free || (tags_[i] == t && cell_of(entries_[heads_[i]].p) == c)) return i;
  }

  void rehash(std::size_t at_least) {
    std::size_t size = 16;
    while (size < at_least) size *= 2;
    const std::vector<std::uint32_t> old = std::exchange(heads_, std::vector<std::uint32_t>(size, none));
    const std::vector<std::uint8_t> old_tags = std::exchange(tags_, std::vector<std::uint8_t>(size, free));
    for (std::size_t k = 0; k < old.size(); ++k)
      if (old_tags[k] != free) {
        const Cell c = cell_of(entries_[old[k]].p);
        const std::size_t s = locate(c, hash(c));
        heads_[s] = old[k];
        tags_[s] = old_tags[k];
      }
  }

  // A coordinate in cells, the grid shifted by half a cell: round coordinates, multiples of the
  // cell in most drawings, lie in the middle of a cell rather than on a side, far from both
  // neighbours.
  double in_cells(double v) const { return v / cell_ + 0.5; }
  // floor(in_cells(v)) as a signed 64-bit integer, saturating; not-a-number is 0.
  std::int64_t index(double v) const {
    const double q = std::floor(in_cells(v));
    if (std::isnan(q)) return 0;
    if (q >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (q < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(q);
  }
  Cell cell_of(kavrin_geom::Point p) const { return {index(p.x), index(p.y)}; }
  static std::int64_t step(std::int64_t v, int d) {
    if (d > 0 && v == std::numeric_limits<std::int64_t>::max()) return v;
    if (d < 0 && v == std::numeric_limits<std::int64_t>::min()) return v;
    return v + d;
  }

  double cell_;
  // Open addressing with linear probing: of each slot, free or a tag of its cell, and the
  // cell's newest point. A cell is that of its points, so it is not kept.
  std::vector<std::uint8_t> tags_;
  std::vector<std::uint32_t> heads_;
  std::size_t used_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace kavrin_inspect::contours
